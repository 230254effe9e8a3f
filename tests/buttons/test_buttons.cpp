/*
 * Checks two image buttons, Back and Close, pixel by pixel and press by press. Expected looks come
 * from text fixtures that are turned into images and compared with a grab of the live widget. A
 * test builds a Rig, which shows a host window with one button and feeds that button a pointer
 * position the test sets by hand. Mouse events then go straight to the button, or in one test
 * through the window, and the test reads back the look, the Pressed() flag, the CLICKED count and
 * the timer. The timer ticks only while an event loop runs, so tests about it wait, and the others
 * see just what the handlers did.
 */
#include "back_button.h"
#include "close_button.h"
#include "test_data.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <memory>

namespace {

// The fixtures draw each look as one letter a pixel: '-' button face, 'W' white, 'K' black,
// 'L' 3-D light, 'S' shadow, and the arrow's own '.' grey and 'A' to 'E' blues.
const QPalette& testPalette()
{
    // Built once, on the first call. Fixture letters and the host window both take their colours
    // from here, so a drawn button and its fixture agree whatever the desktop theme is.
    static const QPalette pal = [] {
        QPalette p;
        p.setColor(QPalette::Button, QColor(212, 208, 200));
        p.setColor(QPalette::Midlight, QColor(227, 227, 226));
        p.setColor(QPalette::Dark, QColor(128, 128, 127));
        return p;
    }();
    return pal;
}

QRgb letterColour(char letter)
{
    // Face, light and shadow go through the palette because the buttons draw them from it; the
    // white, black and arrow colours are fixed.
    switch (letter) {
    case '-':
        return testPalette().color(QPalette::Button).rgb();
    case 'L':
        return testPalette().color(QPalette::Midlight).rgb();
    case 'S':
        return testPalette().color(QPalette::Dark).rgb();
    case 'W':
        return qRgb(255, 255, 255);
    case 'K':
        return qRgb(0, 0, 0);
    case '.':
        return qRgb(192, 192, 192);
    case 'A':
        return qRgb(51, 102, 255);
    case 'B':
        return qRgb(51, 153, 255);
    case 'C':
        return qRgb(51, 204, 255);
    case 'D':
        return qRgb(153, 255, 255);
    case 'E':
        return qRgb(204, 255, 255);
    }
    // qFatal ends the program, so no value is needed after it, and a typing slip in a fixture
    // cannot pass as a colour.
    qFatal("unknown letter %c in a button fixture", letter);
}

QImage fixtureImage(const QString& name)
{
    const QList<QByteArray> rows = testData(QStringLiteral("buttons/") + name + QStringLiteral(".txt")).split('\n');
    // A file that ends in a newline splits into one extra, empty piece, which is not a row: 28
    // lines with a final newline give 29 pieces and a height of 28.
    const qsizetype height = rows.last().isEmpty() ? rows.size() - 1 : rows.size();
    QImage image(int(rows.first().size()), int(height), QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        // The width comes from the first row, so a shorter row would be read past its end below
        // and a longer one silently cut.
        if (rows[y].size() != image.width())
            qFatal("ragged row %d in %s", y, qPrintable(name));
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, letterColour(rows[y][x]));
    }
    return image;
}

QImage shown(QWidget* w)
{
    // Brought to the same format as fixtureImage(), because QImage's == treats pictures of
    // different formats as different.
    return w->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Lists the pixels where two pictures differ, so a failure says where the drawing is off.
QString differences(const QImage& actual, const QImage& expected)
{
    // The sizes must match before the loops, which use the bounds of one picture to read both. An
    // empty result means the pictures are equal.
    if (actual.size() != expected.size())
        return QStringLiteral("size %1x%2, expected %3x%4")
            .arg(actual.width())
            .arg(actual.height())
            .arg(expected.width())
            .arg(expected.height());
    QStringList out;
    // The mask drops the alpha byte and leaves six hex digits, so the colour (10, 200, 30) is
    // printed as 0ac81e.
    for (int y = 0; y < actual.height(); ++y)
        for (int x = 0; x < actual.width(); ++x)
            if (actual.pixel(x, y) != expected.pixel(x, y))
                out.append(QStringLiteral("(%1,%2) #%3 not #%4")
                               .arg(x)
                               .arg(y)
                               .arg(actual.pixel(x, y) & 0xffffff, 6, 16, QLatin1Char('0'))
                               .arg(expected.pixel(x, y) & 0xffffff, 6, 16, QLatin1Char('0')));
    // Twelve pixels are enough to place the fault; a wholly wrong picture would otherwise list
    // hundreds.
    if (out.size() > 12)
        out = out.mid(0, 12) << QStringLiteral("...");
    return out.join(QStringLiteral(", "));
}

enum class Kind { Back, Close };

} // namespace

// Lets a Kind travel through the test data columns. The macro specialises a Qt template, so it has
// to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Kind)

class TestButtons : public QObject
{
    Q_OBJECT

private:
    // A shown window with one button on it, the pointer under the test's control and
    // the mouse state the handlers would see.
    struct Rig
    {
        // The members are complete before this body runs, so the pointer source is already in
        // place when the button is made.
        explicit Rig(Kind kind)
            : kind(kind)
        {
            // Set on the host, from which the button inherits it;
            // paletteChangeRedrawsCurrentLook() relies on the same path.
            host.setPalette(testPalette());
            host.resize(200, 150);
            host.move(40, 30);
            button = kind == Kind::Back ? static_cast<ImageButton*>(new Back(&host)) : new Close(&host);
            // Leaves room on each side, so points just off the button, such as x = -1 or
            // outside(), still lie within the host.
            button->move(60, 50);
            host.show();
            timer = button->findChild<QTimer*>(QStringLiteral("Timer1"));
        }

        QString name() const { return kind == Kind::Back ? QStringLiteral("back") : QStringLiteral("close"); }
        QImage raised() const { return fixtureImage(name() + QStringLiteral("_raised")); }
        QImage pressed() const { return fixtureImage(name() + QStringLiteral("_pressed")); }
        QString look() const
        {
            // Compares whole pictures. A half-drawn or mixed look gives "other", which fails a
            // comparison with either name.
            const QImage now = shown(button);
            if (now == raised())
                return QStringLiteral("raised");
            if (now == pressed())
                return QStringLiteral("pressed");
            return QStringLiteral("other");
        }

        // Moves the pointer without telling the button, which then can learn of it only by asking.
        // Kept in global coordinates, as a real cursor position would be.
        void pointAt(QPoint local) { pointer = button->mapToGlobal(local); }
        QPoint centre() const { return button->rect().center(); }
        QPoint outside() const { return QPoint(button->width() + 5, button->height() / 2); }

        // Every event carries a decoy position: the handlers must read the pointer itself.
        void send(QEvent::Type type, Qt::MouseButton which, QPoint local)
        {
            // The pointer and the held buttons are brought up to date before the event goes out,
            // since the handlers run inside sendEvent(). As in Qt, a press counts its own button
            // as held and a release does not: with left and right down, the right release carries
            // left alone.
            pointAt(local);
            if (type == QEvent::MouseButtonPress)
                buttons |= which;
            else if (type == QEvent::MouseButtonRelease)
                buttons &= ~Qt::MouseButtons(which);
            const QPoint decoy(-1000, -1000);
            QMouseEvent event(type, decoy, button->mapToGlobal(decoy), which, buttons, Qt::NoModifier);
            // Delivered at once and directly to the button, with no grab or search for a receiver.
            // Nothing here may use the button afterwards, because a CLICKED handler can have
            // deleted it.
            QCoreApplication::sendEvent(button, &event);
        }
        void press(QPoint at, Qt::MouseButton which = Qt::LeftButton) { send(QEvent::MouseButtonPress, which, at); }
        void release(QPoint at, Qt::MouseButton which = Qt::LeftButton) { send(QEvent::MouseButtonRelease, which, at); }
        // Names no button of its own; whether it is a drag or a hover depends on the buttons still
        // held from earlier calls.
        void moveTo(QPoint at) { send(QEvent::MouseMove, Qt::NoButton, at); }

        Kind kind;
        QWidget host;
        ImageButton* button = nullptr;
        QTimer* timer = nullptr;
        QPoint pointer;
        // Declared after the pointer it reads, so it is torn down first. It holds the address of
        // this Rig, which therefore must stay where it was built.
        ImageButton::ScopedPointerSource source {[this] { return pointer; }};
        Qt::MouseButtons buttons;
    };

    static void addKinds()
    {
        // Qt Test runs a _data slot before its test and then the test once per row. This helper is
        // not a slot, so it is not taken for a test itself.
        QTest::addColumn<Kind>("kind");
        QTest::newRow("Back") << Kind::Back;
        QTest::newRow("Close") << Kind::Close;
    }

private Q_SLOTS:
    void looks_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<bool>("sunk");
        QTest::addColumn<QString>("fixture");
        QTest::newRow("Back raised") << Kind::Back << false << QStringLiteral("back_raised");
        QTest::newRow("Back pressed") << Kind::Back << true << QStringLiteral("back_pressed");
        QTest::newRow("Close raised") << Kind::Close << false << QStringLiteral("close_raised");
        QTest::newRow("Close pressed") << Kind::Close << true << QStringLiteral("close_pressed");
    }
    void looks()
    {
        QFETCH(Kind, kind);
        QFETCH(bool, sunk);
        QFETCH(QString, fixture);
        Rig rig(kind);
        if (sunk)
            rig.press(rig.centre());
        // Uses differences() rather than look(), so a failure names the pixels and not just the
        // wrong state.
        const QString diff = differences(shown(rig.button), fixtureImage(fixture));
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
    }

    void arrowIsHeldByHiddenImage1()
    {
        Rig rig(Kind::Back);
        auto* image1 = rig.button->findChild<QLabel*>(QStringLiteral("Image1"));
        QVERIFY(image1);
        QVERIFY(!image1->isVisible());
        QCOMPARE(image1->pixmap().size(), QSize(15, 13));
    }

    void paletteChangeRedrawsCurrentLook()
    {
        Rig rig(Kind::Close);
        rig.press(rig.centre());
        QPalette pal = testPalette();
        pal.setColor(QPalette::Button, QColor(10, 200, 30));
        rig.host.setPalette(pal);
        const QImage now = shown(rig.button);
        // Only the Button role was changed: the face pixel must take the new colour, while the
        // corner keeps the old shadow colour of the sunken look.
        QCOMPARE(now.pixel(4, 10), qRgb(10, 200, 30));
        QCOMPARE(now.pixel(0, 0), testPalette().color(QPalette::Dark).rgb()); // still sunken
    }

    void clickOnce_data() { addKinds(); }
    void clickOnce()
    {
        QFETCH(Kind, kind);
        Rig rig(kind);
        QSignalSpy clicked(rig.button, &ImageButton::CLICKED);
        QCOMPARE(rig.look(), QStringLiteral("raised"));
        QVERIFY(!rig.button->Pressed());
        QVERIFY(!rig.timer->isActive());

        rig.press(rig.centre());
        QVERIFY(rig.button->Pressed());
        QCOMPARE(rig.look(), QStringLiteral("pressed"));
        QVERIFY(rig.timer->isActive());
        QCOMPARE(rig.timer->interval(), 1);

        rig.release(rig.centre());
        QCOMPARE(clicked.size(), 1);
        QVERIFY(!rig.button->Pressed());
        // Not redrawn on release, not even by a repaint.
        rig.button->repaint();
        QCOMPARE(rig.look(), QStringLiteral("pressed"));

        // A release with no press before it must not count as a second click.
        rig.release(rig.centre());
        QCOMPARE(clicked.size(), 1);
    }

    void clickedSeesPressed()
    {
        Rig rig(Kind::Back);
        QList<bool> seen;
        // The handler runs inside the release, so it sees the flag before it is cleared. The
        // one-element list also proves that CLICKED came once.
        connect(rig.button, &ImageButton::CLICKED, this, [&] { seen.append(rig.button->Pressed()); });
        rig.press(rig.centre());
        rig.release(rig.centre());
        QCOMPARE(seen, QList<bool> {true});
        QVERIFY(!rig.button->Pressed());
    }

    void releasePoint_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<bool>("clicks");
        struct Size
        {
            Kind kind;
            const char* name;
            int w, h;
        };
        // The button's hit area includes x = W and y = H, one pixel past its last column and row.
        // For Back, 27 wide, a release at x = 27 clicks and one at x = 28 does not.
        for (const Size s : {Size {Kind::Back, "Back", 27, 28}, Size {Kind::Close, "Close", 22, 20}}) {
            const auto row = [&](const char* what, QPoint p, bool clicks) {
                QTest::addRow("%s %s", s.name, what) << s.kind << p << clicks;
            };
            row("top left", {0, 0}, true);
            row("x = W, y = H", {s.w, s.h}, true);
            row("x = W", {s.w, 3}, true);
            row("y = H", {3, s.h}, true);
            row("x = W + 1", {s.w + 1, 3}, false);
            row("y = H + 1", {3, s.h + 1}, false);
            row("x = -1", {-1, 3}, false);
            row("y = -1", {3, -1}, false);
        }
    }
    void releasePoint()
    {
        QFETCH(Kind, kind);
        QFETCH(QPoint, at);
        QFETCH(bool, clicks);
        Rig rig(kind);
        QSignalSpy clicked(rig.button, &ImageButton::CLICKED);
        rig.press(rig.centre());
        rig.release(at);
        QCOMPARE(clicked.size(), clicks ? 1 : 0);
        QVERIFY(!rig.button->Pressed());
    }

    void dragOffAndBack_data() { addKinds(); }
    void dragOffAndBack()
    {
        QFETCH(Kind, kind);
        Rig rig(kind);
        QSignalSpy clicked(rig.button, &ImageButton::CLICKED);
        rig.press(rig.centre());
        rig.moveTo(rig.outside());
        QCOMPARE(rig.look(), QStringLiteral("raised"));
        // Dragging off changes the look but not the press, which is why coming back can sink the
        // button again and still click.
        QVERIFY(rig.button->Pressed());
        // The far corner (W, H) counts as inside for moves too, matching the release rule in
        // releasePoint_data().
        rig.moveTo({rig.button->width(), rig.button->height()});
        QCOMPARE(rig.look(), QStringLiteral("pressed"));
        rig.release(rig.centre());
        QCOMPARE(clicked.size(), 1);
        QCOMPARE(rig.look(), QStringLiteral("pressed"));

        // Pointing at it without a button brings the raised look back.
        rig.moveTo({2, 2});
        QCOMPARE(rig.look(), QStringLiteral("raised"));
        QCOMPARE(clicked.size(), 1);
    }

    void dragOffAndRelease_data() { addKinds(); }
    void dragOffAndRelease()
    {
        QFETCH(Kind, kind);
        Rig rig(kind);
        QSignalSpy clicked(rig.button, &ImageButton::CLICKED);
        rig.press(rig.centre());
        rig.moveTo(rig.outside());
        rig.release(rig.outside());
        QCOMPARE(clicked.size(), 0);
        QVERIFY(!rig.button->Pressed());
        // Runs the event loop until a tick finds the press over and the pointer away, and the
        // timer stops.
        QTRY_VERIFY(!rig.timer->isActive());
        QCOMPARE(rig.look(), QStringLiteral("raised"));
    }

    void timerWaitsWhilePressed()
    {
        Rig rig(Kind::Close);
        rig.press(rig.centre());
        // The pointer leaves without a move being reported.
        rig.pointAt(rig.outside());
        QSignalSpy ticks(rig.timer, &QTimer::timeout);
        // At least one tick passes with the pointer outside; during a press it must neither raise
        // the button nor stop the timer.
        QVERIFY(ticks.wait());
        QVERIFY(rig.timer->isActive());
        QVERIFY(rig.button->Pressed());
        QCOMPARE(rig.look(), QStringLiteral("pressed"));
    }

    void timerRaisesWhenPointerLeaves()
    {
        Rig rig(Kind::Back);
        rig.press(rig.centre());
        rig.release(rig.centre());
        // Still over the button: the timer keeps watching and the look stays sunken.
        QSignalSpy ticks(rig.timer, &QTimer::timeout);
        QVERIFY(ticks.wait());
        QVERIFY(rig.timer->isActive());
        QCOMPARE(rig.look(), QStringLiteral("pressed"));

        // One pixel beyond the hit area, which for Back is x = 28. No move is sent, so the raised
        // look has to come from a tick.
        rig.pointAt({rig.button->width() + 1, 0});
        QTRY_VERIFY(!rig.timer->isActive());
        QCOMPARE(rig.look(), QStringLiteral("raised"));
    }

    void otherButtonsDoNothing_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<Qt::MouseButton>("which");
        QTest::newRow("Back right") << Kind::Back << Qt::RightButton;
        QTest::newRow("Back middle") << Kind::Back << Qt::MiddleButton;
        QTest::newRow("Close right") << Kind::Close << Qt::RightButton;
    }
    void otherButtonsDoNothing()
    {
        QFETCH(Kind, kind);
        QFETCH(Qt::MouseButton, which);
        Rig rig(kind);
        QSignalSpy clicked(rig.button, &ImageButton::CLICKED);
        rig.moveTo(rig.centre());
        rig.press(rig.centre(), which);
        QVERIFY(!rig.button->Pressed());
        QVERIFY(!rig.timer->isActive());
        QCOMPARE(rig.look(), QStringLiteral("raised"));
        rig.release(rig.centre(), which);
        QCOMPARE(clicked.size(), 0);
    }

    void anyReleaseEndsPress()
    {
        Rig rig(Kind::Close);
        QSignalSpy clicked(rig.button, &ImageButton::CLICKED);
        rig.press(rig.centre());
        // A second button going down leaves the press as it was; the first release of either
        // button then ends it.
        rig.press(rig.centre(), Qt::RightButton);
        QVERIFY(rig.button->Pressed());
        rig.release(rig.centre(), Qt::RightButton);
        QVERIFY(!rig.button->Pressed());
        QCOMPARE(clicked.size(), 1); // the right release over the button is the click
        rig.release(rig.centre());
        QCOMPARE(clicked.size(), 1);
    }

    void hiddenByClickedIsRaisedWhenShownAgain()
    {
        Rig rig(Kind::Back);
        connect(rig.button, &ImageButton::CLICKED, rig.button, &QWidget::hide);
        rig.press(rig.centre());
        rig.release(rig.centre());
        QVERIFY(rig.button->isHidden());
        rig.pointAt(rig.outside());
        // The timer must go on working while the button is hidden, or the button would come back
        // sunken.
        QTRY_VERIFY(!rig.timer->isActive());
        rig.button->show();
        QCOMPARE(rig.look(), QStringLiteral("raised"));
    }

    void deletedByClicked()
    {
        Rig rig(Kind::Close);
        QPointer<ImageButton> button = rig.button;
        // The host is the context, so the connection does not hang on the object being deleted.
        // The release handler must touch no member once the signal returns.
        connect(rig.button, &ImageButton::CLICKED, &rig.host, [&] { delete button.data(); });
        rig.press(rig.centre());
        rig.release(rig.centre());
        // The Rig's own button and timer pointers now dangle, so the test asks only the QPointer,
        // which Qt clears. The host will not delete the button again, as a deleted child leaves
        // its parent's list.
        QVERIFY(button.isNull());
    }

    // The same moves through the window system, which finds the receiver itself: hover
    // moves need mouse tracking, and the press's grab carries moves and the release outside.
    void throughTheWindow_data() { addKinds(); }
    void throughTheWindow()
    {
        QFETCH(Kind, kind);
        Rig rig(kind);
        QSignalSpy clicked(rig.button, &ImageButton::CLICKED);
        QWindow* window = rig.host.windowHandle();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // Gives one point in two systems: global for the pointer source and window coordinates for
        // QTest. Back's centre (13, 13) becomes (73, 63) in the window.
        const auto at = [&](QPoint local) {
            rig.pointAt(local);
            return rig.button->mapTo(&rig.host, local);
        };
        QTest::mousePress(window, Qt::LeftButton, {}, at(rig.centre()));
        QTest::mouseRelease(window, Qt::LeftButton, {}, at(rig.centre()));
        QCOMPARE(clicked.size(), 1);
        QCOMPARE(rig.look(), QStringLiteral("pressed"));
        QTest::mouseMove(window, at({3, 3}));
        QCOMPARE(rig.look(), QStringLiteral("raised"));

        QTest::mousePress(window, Qt::LeftButton, {}, at(rig.centre()));
        QTest::mouseMove(window, at(rig.outside()));
        QCOMPARE(rig.look(), QStringLiteral("raised"));
        QTest::mouseRelease(window, Qt::LeftButton, {}, at(rig.outside()));
        QVERIFY(!rig.button->Pressed());
        QCOMPARE(clicked.size(), 1);
    }

    void fixedSize_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QSize>("fixed");
        QTest::newRow("Back") << Kind::Back << QSize(27, 28);
        QTest::newRow("Close") << Kind::Close << QSize(22, 20);
    }
    void fixedSize()
    {
        QFETCH(Kind, kind);
        QFETCH(QSize, fixed);
        Rig rig(kind);
        QCOMPARE(rig.button->size(), fixed);
        rig.button->resize(50, 40);
        QCOMPARE(rig.button->size(), fixed);

        rig.press(rig.centre());
        // Even a changed size limit is put back, and a sunken button is redrawn raised by this
        // without any release.
        rig.button->setFixedSize(60, 10);
        QCOMPARE(rig.button->size(), fixed);
        QCOMPARE(rig.button->minimumSize(), fixed);
        QCOMPARE(rig.look(), QStringLiteral("raised"));
    }
};

// Makes the QApplication that widgets need before the first one is built. The moc include after it
// is required because the Q_OBJECT class is declared in a source file.
QTEST_MAIN(TestButtons)
#include "test_buttons.moc"
