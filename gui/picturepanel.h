#pragma once
// A page that shows a picture: a bold caption above a picture centred in the
// rest of the panel, scaled to fit and keeping its proportions. The pictures
// are SVG resources of the program using them; it registers them first.
//
// A picture is drawn once at the size it is shown at, on a thread of its
// own, and again only when that size changes; until the drawing is ready its
// place stays empty. So a window opening on a picture shows itself at once
// and the picture follows a few milliseconds later, and a window with
// pictures on pages not yet shown pays nothing for them at start.

#include <QImage>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <QWidget>

#include <mutex>
#include <optional>
#include <thread>

namespace gui {

class TPicture : public QWidget {
    Q_OBJECT
  public:
    TPicture(const QString& resource, QWidget* parent = nullptr);
    // Waits for a drawing under way.
    ~TPicture() override;

    // Whether the resource is a picture that can be drawn.
    bool IsValid() const;
    // Whether the picture is drawn at the size the widget has now.
    bool Drawn() const;

    // For tools and tests that grab a window: handles events until every
    // picture shown in root is drawn, at most timeoutMs; false on timeout.
    static bool WaitForPictures(QWidget* root, int timeoutMs = 5000);

  signals:
    // A drawing has finished (sent from the drawing thread; the widget
    // takes it on its own thread).
    void DrawingFinished();

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QSize Pixels() const;
    // Starts drawing at the widget's size unless that drawing is ready or
    // under way.
    void Prepare();
    void TakeDrawing();

    QString resource_;
    mutable std::optional<bool> valid_;
    QPixmap drawn_;              // the picture at the size last drawn
    QSize drawing_;              // the size of the drawing under way (pixels), or empty
    bool prepareQueued_ = false; // a drawing is to start from the event loop
    qreal drawingRatio_ = 1;
    std::thread worker_;
    std::mutex mutex_;
    QImage finished_; // handed over from the drawing thread, under mutex_
};

class TPicturePanel : public QWidget {
    Q_OBJECT
  public:
    TPicturePanel(const QString& caption, const QString& resource, QWidget* parent = nullptr);
    QString Caption() const;
    const TPicture* Picture() const { return picture_; }

  private:
    QString caption_;
    TPicture* picture_;
};

} // namespace gui
