#pragma once
// A page that shows a picture: a bold caption above a picture centred in the
// rest of the panel, scaled to fit and keeping its proportions. The pictures
// are SVG resources of the program using them; it registers them first.
//
// A picture is read when it is first needed (shown, or asked whether it is
// valid) and drawn once at the size it is shown at; it is drawn again only
// when that size changes. A window with pictures on pages not yet shown pays
// nothing for them at start.

#include <QPixmap>
#include <QString>
#include <QWidget>

class QSvgRenderer;

namespace gui {

class TPicture : public QWidget {
    Q_OBJECT
  public:
    TPicture(const QString& resource, QWidget* parent = nullptr);
    bool IsValid() const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QSvgRenderer* Renderer() const;

    QString resource_;
    mutable QSvgRenderer* renderer_ = nullptr;
    QPixmap drawn_; // the picture at the size last shown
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
