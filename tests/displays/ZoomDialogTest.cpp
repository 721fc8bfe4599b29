// The zoom dialog, run modally and driven like a user: the scale it opens with, typed values,
// values out of range, the radio buttons and Cancel; and the display's zoom opening it.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include "displays/base/DisplayWindow.h"
#include "displays/base/ZoomDialog.h"
#include "platform/Beep.h"
#include "tests/ui/DialogDriver.h"

namespace {

using testui::Click;
using testui::DialogDriver;

// The returned step runs later, when the driver hands it the open dialog. It keeps only the
// pointer, so the text must live until then, as literals do. A missing edit field ends this step
// alone, not the test around it.
testui::Step Typen(const char* text)
{
    return [text](QWidget* dialog) {
        auto* edit = dialog->findChild<QLineEdit*>("edit231");
        ASSERT_NE(edit, nullptr);
        edit->setText(text);
    };
}

testui::Step Pruefen(std::function<void(QWidget*)> pruefung)
{
    return [pruefung](QWidget* dialog) { pruefung(dialog); };
}

TEST(ZoomDialogTest, TypedValuesAndBounds)
{
    struct Fall {
        int16_t massStab, auswahl;
        const char* text;
        int16_t erwartet;
    };
    // An empty field takes the value of Auswahl, whatever scale was set before: 30 and 0 both
    // become 24.
    const Fall faelle[] = {{30, 24, "45", 45}, {30, 24, "", 24}, {0, 24, "", 24}};
    for (const Fall& f : faelle) {
        ZoomDialog_klasse zoom(nullptr);
        *zoom.MassStab() = f.massStab;
        *zoom.Auswahl() = f.auswahl;
        DialogDriver driver;
        // The steps are queued before exec(), which blocks until the dialog closes; the driver
        // plays them while it is open.
        driver.Then(Typen(f.text)).Then(Click("button1"));
        EXPECT_EQ(zoom.exec(), QDialog::Accepted);
        EXPECT_TRUE(driver.Done());
        EXPECT_EQ(*zoom.MassStab(), f.erwartet) << f.text;
    }
}

TEST(ZoomDialogTest, ANulByteInTheTypedTextCountsAsABlank)
{
    // The NUL stands once before and once after the digits; both texts must read as 45.
    const QString texte[] = {QString(QChar(0)) + "45", "45" + QString(QChar(0))};
    for (const QString& text : texte) {
        ZoomDialog_klasse zoom(nullptr);
        *zoom.MassStab() = 30;
        *zoom.Auswahl() = 24;
        DialogDriver driver;
        // The QString is set directly because Typen takes a const char*, which would end at the
        // NUL.
        driver.Then(Pruefen([text](QWidget* d) { d->findChild<QLineEdit*>("edit231")->setText(text); }))
            .Then(Click("button1"));
        EXPECT_EQ(zoom.exec(), QDialog::Accepted);
        EXPECT_TRUE(driver.Done());
        EXPECT_EQ(*zoom.MassStab(), 45);
    }
}

TEST(ZoomDialogTest, OutOfRangeShowsTheBoundAndStays)
{
    ZoomDialog_klasse zoom(nullptr);
    *zoom.MassStab() = 30;
    *zoom.Auswahl() = 24;
    int beeps = 0;
    auto alt = platform::SetBeepHook([&](unsigned) { ++beeps; });
    DialogDriver driver;
    // 120 lies above the upper bound: button1 puts 90 into the field, beeps once and leaves the
    // dialog open. The third step can therefore still read the field, and button2 is needed to end
    // exec().
    driver.Then(Typen("120"))
        .Then(Click("button1"))
        .Then(Pruefen([](QWidget* d) { EXPECT_EQ(d->findChild<QLineEdit*>("edit231")->text(), "90"); }))
        .Then(Click("button2"));
    EXPECT_EQ(zoom.exec(), QDialog::Rejected);
    // The hook refers to the local counter, so the former one goes back before that counter dies.
    platform::SetBeepHook(alt);
    EXPECT_TRUE(driver.Done());
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(*zoom.MassStab(), 30);  // Cancel restores the opening scale
    // The title shows the 24 of Auswahl, not the scale of 30.
    EXPECT_TRUE(zoom.windowTitle().endsWith(QString::fromUtf8(" (24\u00b0)")))
        << zoom.windowTitle().toStdString();
}

TEST(ZoomDialogTest, RadioButtonsSetTheScale)
{
    ZoomDialog_klasse zoom(nullptr);
    *zoom.MassStab() = 30;
    *zoom.Auswahl() = 24;
    DialogDriver driver;
    // The opening scale of 30 checks radio228; clicking radio227 makes it 60, which button1
    // accepts.
    driver
        .Then(Pruefen([](QWidget* d) { EXPECT_TRUE(d->findChild<QRadioButton*>("radio228")->isChecked()); }))
        .Then(Pruefen([](QWidget* d) { d->findChild<QRadioButton*>("radio227")->click(); }))
        .Then(Click("button1"));
    EXPECT_EQ(zoom.exec(), QDialog::Accepted);
    EXPECT_EQ(*zoom.MassStab(), 60);
}

TEST(ZoomDialogTest, EscapeAndTheCloseBoxRestoreTheOpeningScaleAsCancelDoes)
{
    for (bool closeBox : {false, true}) {
        ZoomDialog_klasse zoom(nullptr);
        *zoom.MassStab() = 45;
        *zoom.Auswahl() = 24;
        DialogDriver driver;
        driver.Then(Pruefen([](QWidget* d) { d->findChild<QRadioButton*>("radio229")->click(); }))
            .Then(Pruefen([closeBox](QWidget* d) {
                if (closeBox)
                    d->close();
                else
                    QTest::keyClick(d, Qt::Key_Escape);
            }));
        EXPECT_EQ(zoom.exec(), QDialog::Rejected);
        EXPECT_EQ(*zoom.MassStab(), 45) << closeBox;
    }
}

TEST(ZoomDialogTest, ZeichenErsetzenTurnsEveryMatchingByteIncludingTheFirst)
{
    char puffer[] = {'\0', 'a', '\0', 'b', '\0'};
    // A length of 4 covers indexes 0 to 3, so the NUL at index 4 stays as the terminator.
    EXPECT_EQ(ZeichenErsetzen(puffer, '\0', ' ', 4), puffer);
    EXPECT_EQ(std::string(puffer, 5), std::string(" a b") + '\0');
    // With length 0 nothing is replaced, although the first byte matches.
    ZeichenErsetzen(puffer, ' ', 'x', 0);
    EXPECT_EQ(puffer[0], ' ');
}

TEST(ZoomDialogTest, DisplayZoomWithoutScaleOpensTheDialog)
{
    QWidget host;
    // CommonFormView_class is a virtual base, so the most derived class has to construct it
    // itself.
    struct Fenster : DisplayFenster_klasse {
        explicit Fenster(QWidget* v) : CommonFormView_class(v), DisplayFenster_klasse(v) {}
    } fenster(&host);
    // The scale of 40 differs from the typed 12, so the result shows that the dialog's value was
    // returned.
    fenster.MassStab = 40;
    DialogDriver driver;
    driver.Then(Typen("12")).Then(Click("button1"));
    EXPECT_EQ(fenster.Zoom(0, 0), 12);
    EXPECT_TRUE(driver.Done());
}

}  // namespace
