#include "gui/picturepanel.h"

#include <QLabel>
#include <QPainter>
#include <QSvgRenderer>
#include <QVBoxLayout>

namespace gui {

TPicture::TPicture(const QString& resource, QWidget* parent)
    : QWidget(parent), renderer_(new QSvgRenderer(resource, this)) {
    renderer_->setAspectRatioMode(Qt::KeepAspectRatio);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

bool TPicture::IsValid() const {
    return renderer_->isValid();
}

void TPicture::paintEvent(QPaintEvent*) {
    if (!renderer_->isValid())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Centred in the widget, as large as fits without distortion.
    const QSizeF natural = renderer_->defaultSize();
    QSizeF fitted = natural.scaled(QSizeF(size()), Qt::KeepAspectRatio);
    const QRectF target(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
    renderer_->render(&painter, target);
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
