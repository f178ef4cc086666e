// Pictures drawn on a thread of their own: shown whole once drawn, drawn
// again at a new size, nothing drawn for a damaged file, and a picture
// closed while its drawing is under way. The programs' icons read when
// first drawn.

#include "gui/picturepanel.h"
#include "gui/programicon.h"

#include <QFile>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// A red rectangle twice as wide as it is high.
constexpr char kWide[] =
    "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='50' viewBox='0 0 100 50'>"
    "<rect x='0' y='0' width='100' height='50' fill='#ff0000'/></svg>";

bool IsRed(QRgb p) {
    return qRed(p) > 200 && qGreen(p) < 40 && qBlue(p) < 40 && qAlpha(p) == 255;
}

} // namespace

class PictureTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;

    QString Write(const char* name, const QByteArray& text) {
        const QString path = dir_.filePath(QString::fromLatin1(name));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

  private slots:
    // Centred and fitted, proportions kept; drawn again after a resize.
    void drawnAtTheShownSize() {
        gui::TPicture picture(Write("wide.svg", kWide));
        picture.resize(300, 100);
        picture.show();
        QVERIFY(QTest::qWaitForWindowExposed(&picture));
        QVERIFY(picture.IsValid());
        QVERIFY(gui::TPicture::WaitForPictures(&picture));
        QVERIFY(picture.Drawn());
        QImage shot = picture.grab().toImage();
        // 200 x 100 in the middle of 300 x 100.
        QVERIFY(IsRed(shot.pixel(150, 50)));
        QVERIFY(IsRed(shot.pixel(60, 50)));
        QVERIFY(!IsRed(shot.pixel(40, 50)));
        QVERIFY(!IsRed(shot.pixel(260, 50)));

        picture.resize(100, 300);
        QVERIFY(gui::TPicture::WaitForPictures(&picture));
        QVERIFY(picture.Drawn());
        shot = picture.grab().toImage();
        // 100 x 50 in the middle of 100 x 300.
        QVERIFY(IsRed(shot.pixel(50, 150)));
        QVERIFY(!IsRed(shot.pixel(50, 100)));
        QVERIFY(!IsRed(shot.pixel(50, 200)));
    }

    // A damaged or missing file: nothing to draw, nothing to wait for.
    void damagedFileDrawsNothing() {
        for (const QString& path : {Write("damaged.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"><rect"),
                                    dir_.filePath(QStringLiteral("missing.svg"))}) {
            gui::TPicture picture(path);
            picture.resize(120, 80);
            picture.show();
            QVERIFY(QTest::qWaitForWindowExposed(&picture));
            QVERIFY(!picture.IsValid());
            QVERIFY(gui::TPicture::WaitForPictures(&picture, 2000));
            const QImage shot = picture.grab().toImage();
            QVERIFY(!IsRed(shot.pixel(60, 40)));
        }
    }

    // Closed at once, and resized while drawing: no crash, no leak of a
    // thread, the last size wins.
    void closedOrResizedWhileDrawing() {
        const QString path = Write("wide2.svg", kWide);
        for (int i = 0; i < 20; ++i) {
            auto picture = std::make_unique<gui::TPicture>(path);
            picture->resize(200 + i, 100);
            picture->show();
            if (i % 2 == 0)
                QCoreApplication::processEvents();
            picture.reset();
        }
        gui::TPicture picture(path);
        picture.resize(200, 100);
        picture.show();
        picture.resize(400, 200);
        picture.resize(220, 110);
        QVERIFY(gui::TPicture::WaitForPictures(&picture));
        QCOMPARE(picture.grab().toImage().size(), QSize(220, 110));
        QVERIFY(picture.Drawn());
    }

    // An icon keeps its picture's proportions at every size, gives the
    // style's disabled look, and is null for a file that is no picture.
    void programIconsDrawnWhenAsked() {
        const QIcon icon = gui::ProgramIcon(Write("icon.svg", kWide));
        QVERIFY(!icon.isNull());
        for (int side : {16, 19, 38}) {
            const QImage normal = icon.pixmap(QSize(side, side)).toImage();
            QCOMPARE(normal.size(), QSize(side, side / 2));
            QVERIFY(IsRed(normal.pixel(side / 2, side / 4)));
            const QImage disabled = icon.pixmap(QSize(side, side), QIcon::Disabled).toImage();
            QCOMPARE(disabled.size(), normal.size());
            QVERIFY(!IsRed(disabled.pixel(side / 2, side / 4)));
        }
        // Drawn into a larger place: centred.
        QImage place(40, 40, QImage::Format_ARGB32_Premultiplied);
        place.fill(Qt::transparent);
        QPainter painter(&place);
        icon.paint(&painter, QRect(0, 0, 40, 40));
        painter.end();
        QVERIFY(IsRed(place.pixel(20, 20)));
        QVERIFY(!IsRed(place.pixel(20, 5)));
        for (const QIcon& bad : {gui::ProgramIcon(Write("bad.svg", "<svg")),
                                 gui::ProgramIcon(dir_.filePath(QStringLiteral("none.svg")))}) {
            QVERIFY(bad.isNull());
            QVERIFY(bad.pixmap(QSize(16, 16)).isNull());
        }
    }
};

QTEST_MAIN(PictureTest)
#include "picture_test.moc"
