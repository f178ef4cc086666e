/*
 * Draws an SVG picture off the GUI thread and shows it. A paint that finds no drawing of the
 * current size queues Prepare for the event loop. Prepare starts one worker thread that renders
 * with Draw and leaves the image in finished_ under mutex_. The queued DrawingFinished then brings
 * TakeDrawing onto the widget's thread, which turns the image into drawn_ and repaints. drawing_
 * holds the pixel size under way, so one drawing runs at a time, and a size change seen at
 * hand-over starts the next. TPicturePanel only lays out a bold caption above the picture.
 */
#include "gui/picturepanel.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QPainter>
#include <QSvgRenderer>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

namespace gui {

namespace {

// The picture centred in a transparent image of the widget's size, as large
// as fits without distortion. Runs on the drawing thread: everything it uses
// is its own.
QImage Draw(const QString& resource, QSize widget, qreal ratio) {
    // The image is in device pixels, e.g. a 200x100 widget at ratio 1.5 gives 300x150, while
    // painting below stays in widget units through setDevicePixelRatio.
    QImage image((QSizeF(widget) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QSvgRenderer renderer(resource);
    // An unreadable resource still yields a transparent image of the right size, so Drawn()
    // becomes true and no drawing is started again.
    if (!renderer.isValid())
        return image;
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Example: a 100x50 picture in a 300x300 widget fits as 300x150 and is placed 75 down, so it
    // is centred.
    const QSizeF fitted = QSizeF(renderer.defaultSize()).scaled(QSizeF(widget), Qt::KeepAspectRatio);
    renderer.render(&painter, QRectF(QPointF((widget.width() - fitted.width()) / 2,
                                             (widget.height() - fitted.height()) / 2),
                                     fitted));
    return image;
}

} // namespace

TPicture::TPicture(const QString& resource, QWidget* parent) : QWidget(parent), resource_(resource) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Queued, so TakeDrawing runs on the widget's thread although the signal is emitted on the
    // worker.
    connect(this, &TPicture::DrawingFinished, this, &TPicture::TakeDrawing, Qt::QueuedConnection);
}

TPicture::~TPicture() {
    // Joined so that the thread has finished before the members it writes are destroyed.
    if (worker_.joinable())
        worker_.join();
}

bool TPicture::IsValid() const {
    // The resource is parsed only on the first call; the mutable optional keeps the answer for
    // later calls.
    if (!valid_)
        valid_ = QSvgRenderer(resource_).isValid();
    return *valid_;
}

QSize TPicture::Pixels() const {
    return (QSizeF(size()) * devicePixelRatioF()).toSize();
}

bool TPicture::Drawn() const {
    // The ratio is compared too: on a screen with another scale the old pixmap is stale even at
    // the same size.
    return !drawn_.isNull() && drawn_.size() == Pixels() && drawn_.devicePixelRatio() == devicePixelRatioF();
}

void TPicture::Prepare() {
    // Nothing is started at zero size, and a drawing under way is left to finish; TakeDrawing
    // starts the next if the size changed meanwhile.
    if (Drawn() || !drawing_.isEmpty() || size().isEmpty())
        return;
    // The thread of the previous drawing has handed it over; it is ending.
    if (worker_.joinable())
        worker_.join();
    // Set before the thread starts, so a paint arriving meanwhile does not queue another start.
    drawing_ = Pixels();
    drawingRatio_ = devicePixelRatioF();
    // The thread works on its own copies of resource, size and ratio; finished_ is the only state
    // it shares with the widget.
    worker_ = std::thread([this, resource = resource_, widget = size(), ratio = drawingRatio_] {
        QImage image = Draw(resource, widget, ratio);
        {
            const std::lock_guard lock(mutex_);
            finished_ = std::move(image);
        }
        emit DrawingFinished();
    });
}

void TPicture::TakeDrawing() {
    QImage image;
    {
        const std::lock_guard lock(mutex_);
        image = std::move(finished_);
        finished_ = QImage();
    }
    // Marked idle before the size check, so Prepare below can start again.
    drawing_ = QSize();
    drawn_ = QPixmap::fromImage(std::move(image));
    drawn_.setDevicePixelRatio(drawingRatio_);
    // Resized meanwhile: drawn again at the new size.
    if (!Drawn() && isVisible())
        Prepare();
    update();
}

void TPicture::paintEvent(QPaintEvent*) {
    // The drawing starts once this paint has reached the screen: a window
    // showing itself for the first time needs both processors for that.
    if (!Drawn() && drawing_.isEmpty() && !prepareQueued_) {
        prepareQueued_ = true;
        // prepareQueued_ keeps a burst of paints from queuing more than one start.
        QTimer::singleShot(0, this, [this] {
            prepareQueued_ = false;
            Prepare();
        });
    }
    if (Drawn())
        QPainter(this).drawPixmap(0, 0, drawn_);
}

bool TPicture::WaitForPictures(QWidget* root, int timeoutMs) {
    const auto pending = [root] {
        // findChildren does not return root itself, so root is added when it is a picture.
        QList<TPicture*> pictures = root->findChildren<TPicture*>();
        if (auto* self = qobject_cast<TPicture*>(root))
            pictures.append(self);
        // Hidden pictures are not waited for, since a widget that is not shown gets no paint and
        // so never starts drawing.
        for (const TPicture* picture : pictures)
            if (picture->isVisible() && picture->IsValid() && !picture->Drawn())
                return true;
        return false;
    };
    QDeadlineTimer deadline(timeoutMs);
    while (pending()) {
        if (deadline.hasExpired())
            return false;
        // Handling events lets paints, queued Prepare calls and the hand-overs run; the 1 ms sleep
        // keeps the loop from spinning.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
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
    // Stretch 1 gives the picture all the height the caption leaves.
    layout->addWidget(picture_, 1);
}

QString TPicturePanel::Caption() const {
    return caption_;
}

} // namespace gui
