#include "gui/picturepanel.h"

#include <QLabel>
#include <QPainter>
#include <QSvgRenderer>
#include <QVBoxLayout>

namespace gui {

TPicture::TPicture(const QString& resource, QWidget* parent) : QWidget(parent), resource_(resource) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

QSvgRenderer* TPicture::Renderer() const {
    if (renderer_ == nullptr) {
        renderer_ = new QSvgRenderer(resource_, const_cast<TPicture*>(this));
        renderer_->setAspectRatioMode(Qt::KeepAspectRatio);
    }
    return renderer_;
}

bool TPicture::IsValid() const {
    return Renderer()->isValid();
}

void TPicture::paintEvent(QPaintEvent*) {
    QSvgRenderer* renderer = Renderer();
    if (!renderer->isValid())
        return;
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    if (drawn_.size() != pixels) {
        drawn_ = QPixmap(pixels);
        drawn_.setDevicePixelRatio(ratio);
        drawn_.fill(Qt::transparent);
        QPainter painter(&drawn_);
        painter.setRenderHint(QPainter::Antialiasing);
        // Centred in the widget, as large as fits without distortion.
        const QSizeF fitted = QSizeF(renderer->defaultSize()).scaled(QSizeF(size()), Qt::KeepAspectRatio);
        const QRectF target(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2),
                            fitted);
        renderer->render(&painter, target);
    }
    QPainter(this).drawPixmap(0, 0, drawn_);
}

TPicturePanel::TPicturePanel(const QString& caption, const QString& resource, QWidget* parent)
    : QWidget(parent), caption_(caption), picture_(new TPicture(resource, this)) {
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    auto* label = new QLabel(caption, this);
    label->setObjectName(QStringLiteral("Caption"));
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    label->setAlignment(Qt::AlignHCenter);
    label->setWordWrap(true);
    layout->addWidget(label);
    layout->addWidget(picture_, 1);
}

QString TPicturePanel::Caption() const {
    return caption_;
}

} // namespace gui
