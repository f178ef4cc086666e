#pragma once
// A page that shows a picture: a bold caption above a picture centred in the
// rest of the panel, scaled to fit and keeping its proportions. The pictures
// are SVG resources of the program using them; it registers them first.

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
    QSvgRenderer* renderer_;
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
