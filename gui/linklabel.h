#pragma once
// Labels that react to a click: ClickLabel reports a click of the left mouse
// button released over it; LinkLabel looks like a link (blue, underlined, hand
// cursor) and hands its address to the desktop (a browser, a mail program).
// The desktop's answer is not looked at: without a browser or a mail program
// nothing happens.

#include <QLabel>
#include <QUrl>

namespace gui {

class ClickLabel : public QLabel {
    Q_OBJECT
  public:
    explicit ClickLabel(const QString& text, QWidget* parent = nullptr);

  signals:
    void clicked();

  protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

class LinkLabel : public ClickLabel {
    Q_OBJECT
  public:
    LinkLabel(const QString& text, const QUrl& url, QWidget* parent = nullptr);
    const QUrl& Url() const { return url_; }

  private:
    QUrl url_;
};

} // namespace gui
