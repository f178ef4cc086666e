/*
 * Makes QIcons from SVG resources through an icon engine that creates its renderer only when first
 * asked about the picture. Pixmaps are drawn at the size that fits the request with the picture's
 * proportions. They are kept in the global pixmap cache under resource, size and mode. paint
 * scales the request by the device's pixel ratio and centres the result.
 */
#include "gui/programicon.h"

#include <QApplication>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPixmapCache>
#include <QStyle>
#include <QStyleOption>
#include <QSvgRenderer>

#include <memory>

namespace gui {
namespace {

class SvgIconEngine : public QIconEngine {
  public:
    explicit SvgIconEngine(const QString& resource) : resource_(resource) {}

    // A clone starts without a renderer and reads the resource again on first use.
    QIconEngine* clone() const override { return new SvgIconEngine(resource_); }
    QString key() const override { return QStringLiteral("gkt-svg"); }
    bool isNull() override { return !Renderer().isValid(); }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
        const QSize own = Renderer().defaultSize();
        // Example: a 32x16 picture asked for at 24x24 is drawn 24x12; a picture with no size of
        // its own takes the requested size.
        return own.isEmpty() ? size : own.scaled(size, Qt::KeepAspectRatio);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        const QSize drawn = actualSize(size, mode, state);
        if (drawn.isEmpty() || !Renderer().isValid())
            return QPixmap();
        // The key uses the fitted size, so requests that fit to the same size share one pixmap;
        // state is not part of it and does not change the drawing.
        const QString key = QStringLiteral("gkt-svg:%1:%2x%3:%4")
                                .arg(resource_)
                                .arg(drawn.width())
                                .arg(drawn.height())
                                .arg(int(mode));
        QPixmap pm;
        if (QPixmapCache::find(key, &pm))
            return pm;
        // Only Normal and Active are rendered; other modes fetch Normal once, from the cache or by
        // rendering it, and hand it to the style.
        if (mode == QIcon::Normal || mode == QIcon::Active) {
            QImage image(drawn, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            Renderer().render(&painter, QRectF(QPointF(0, 0), QSizeF(drawn)));
            painter.end();
            pm = QPixmap::fromImage(std::move(image));
        } else {
            // Disabled and selected: the style's look of the normal picture.
            const QPixmap normal = pixmap(size, QIcon::Normal, state);
            QStyleOption option;
            option.palette = QApplication::palette();
            pm = QApplication::style()->generatedIconPixmap(mode, normal, &option);
        }
        QPixmapCache::insert(key, pm);
        return pm;
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        // Example: a 16x16 rect on a ratio 2 device asks for 32x32 pixels, which are then shown at
        // 16x16 in logical units.
        const qreal ratio = painter->device() != nullptr ? painter->device()->devicePixelRatioF() : 1.0;
        QPixmap pm = pixmap((QSizeF(rect.size()) * ratio).toSize(), mode, state);
        pm.setDevicePixelRatio(ratio);
        const QSizeF shown = QSizeF(pm.size()) / ratio;
        // A picture that is not square fills the rect in one direction only, so it is centred in
        // the other.
        painter->drawPixmap(QPointF(rect.x() + (rect.width() - shown.width()) / 2,
                                    rect.y() + (rect.height() - shown.height()) / 2),
                            pm);
    }

  private:
    QSvgRenderer& Renderer() {
        // The resource is read at the first question about the icon, not when ProgramIcon creates
        // it.
        if (!renderer_)
            renderer_ = std::make_unique<QSvgRenderer>(resource_);
        return *renderer_;
    }

    QString resource_;
    std::unique_ptr<QSvgRenderer> renderer_;
};

} // namespace

QIcon ProgramIcon(const QString& svgResource) {
    // QIcon takes ownership of the engine.
    return QIcon(new SvgIconEngine(svgResource));
}

} // namespace gui
