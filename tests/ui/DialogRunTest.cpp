// The dialog runner: a dialog standing over a call of a window that is closed from outside ends
// at once, and its answer is the cancel answer whatever is clicked afterwards; a dialog of
// another window's call is left alone.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <memory>

#include "tests/support/TestEnv.h"
#include "ui/DialogRun.h"
#include "ui/DialogScript.h"
#include "ui/MessageDialog.h"
#include "ui/WindowCall.h"

namespace {

constexpr int kAbgebrochen = 2;

void Aufraeumen()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Runs `tun` once the dialog loop stands (a dialog that never stands ends after 10 s).
void ImDialog(QWidget* dialog, std::function<void()> tun)
{
    auto* takt = new QTimer(dialog);
    QObject::connect(takt, &QTimer::timeout, takt, [takt, dialog, tun] {
        if (!dialog->isVisible())
            return;
        takt->stop();
        tun();
    });
    takt->start(10);
    QTimer::singleShot(10000, dialog, [dialog] {
        if (auto* d = qobject_cast<QDialog*>(dialog))
            d->done(99);
        else
            dialog->close();
    });
}

// A dialog over a call of the window (the window itself, or a frame that holds it), the window
// closed from outside in the dialog's loop, then the user's "yes" clicked: the dialog ended at the
// close and the answer is the cancel answer. The window goes only after the call has returned.
TEST(DialogRun, AnAnswerAfterItsWindowWentIsTheCancelAnswer)
{
    enum Geschlossen { kFenster, kHalter };
    for (const Geschlossen wer : {kFenster, kHalter}) {
        SCOPED_TRACE(wer);
        auto* halter = new QWidget;
        auto* fenster = new QWidget(halter);
        QPointer<QWidget> halterLebt(halter);
        QPointer<QWidget> lebt(wer == kFenster ? fenster : halter);
        int antwort = -1;
        bool nachSchliessenSichtbar = true;
        {
            const WindowCall_class aufruf(fenster);
            QDialog dialog;
            ImDialog(&dialog, [&] {
                WindowCall_class::Zerstoeren(wer == kFenster ? fenster : halter);
                nachSchliessenSichtbar = dialog.isVisible();
                dialog.done(QDialog::Accepted);  // the user's yes, after the close
            });
            antwort = DialogAusfuehren(dialog, kAbgebrochen);
            EXPECT_FALSE(aufruf.Besteht());
            Aufraeumen();
            EXPECT_FALSE(lebt.isNull()) << "the window went under its call";
        }
        EXPECT_EQ(antwort, kAbgebrochen);
        EXPECT_FALSE(nachSchliessenSichtbar) << "the dialog still stood after the close";
        Aufraeumen();
        EXPECT_TRUE(lebt.isNull());
        EXPECT_EQ(DialogLauf_class::Stehend(), 0);
        delete halterLebt.data();
    }
}

// The close of another window ends nothing; the dialog's own answer stands.
TEST(DialogRun, AnotherWindowsCloseLeavesTheDialogAlone)
{
    auto fenster = std::make_unique<QWidget>();
    auto* anderes = new QWidget;
    QPointer<QWidget> anderesLebt(anderes);
    const WindowCall_class aufruf(fenster.get());
    QDialog dialog;
    ImDialog(&dialog, [&] {
        EXPECT_TRUE(WindowCall_class::Zerstoeren(anderes));
        EXPECT_TRUE(dialog.isVisible());
        dialog.done(QDialog::Accepted);
    });
    EXPECT_EQ(DialogAusfuehren(dialog, kAbgebrochen), QDialog::Accepted);
    EXPECT_TRUE(anderesLebt.isNull());
}

// A popup menu over a call of the window: closed with the window, no action chosen.
TEST(DialogRun, APopupMenuEndsWithItsWindowAndChoosesNothing)
{
    auto* fenster = new QWidget;
    QPointer<QWidget> lebt(fenster);
    {
        const WindowCall_class aufruf(fenster);
        QMenu menu;
        QAction* eintrag = menu.addAction("Delete");
        ImDialog(&menu, [&] {
            WindowCall_class::Zerstoeren(fenster);
            eintrag->trigger();
        });
        EXPECT_EQ(MenueAusfuehren(menu, QPoint(10, 10)), nullptr);
    }
    Aufraeumen();
    EXPECT_TRUE(lebt.isNull());
}

// A question asked, or answered from the script, once its window went: No (the dialog's closed
// answer), never the queued yes; a question of a window that stands takes the yes.
TEST(DialogRun, AQuestionOfAWindowThatWentAnswersClosed)
{
    auto* fenster = new QWidget;
    QPointer<QWidget> lebt(fenster);
    {
        const WindowCall_class aufruf(fenster);
        testenv::Dialogs().Answer(kDialogYes);
        EXPECT_EQ(MessageDialog_class::Question(0, "Replace?", 0, 0, 0, ""), kDialogYes);
        WindowCall_class::Zerstoeren(fenster);
        testenv::Dialogs().Answer(kDialogYes);
        EXPECT_EQ(MessageDialog_class::Question(0, "Replace?", 0, 0, 0, ""), kDialogCancel);
        testenv::Dialogs().ClearAnswers();
    }
    Aufraeumen();
    EXPECT_TRUE(lebt.isNull());
}

}  // namespace

namespace {

// The toolkit raises dialogs of its own over a dialog of ours (the print dialog's printer
// properties, the file dialog's questions), with loops of their own: closed from outside, the
// window ends them with the dialog, and nothing stays up over nothing.
TEST(DialogRun, TheToolkitsDialogsOverADialogEndWithIt)
{
    auto* fenster = new QWidget;
    const QPointer<QWidget> lebt(fenster);
    QPointer<QDialog> innen;
    bool innenStandNachSchliessen = true;
    int antwort = -1;
    {
        const WindowCall_class aufruf(fenster);
        QDialog dialog;
        ImDialog(&dialog, [&] {
            innen = new QDialog(&dialog);
            ImDialog(innen, [&] {
                WindowCall_class::Zerstoeren(fenster);
                innenStandNachSchliessen = innen && innen->isVisible();
            });
            innen->exec();  // the toolkit's own loop, as QPrintDialog's properties run it
        });
        antwort = DialogAusfuehren(dialog, kAbgebrochen);
    }
    EXPECT_EQ(antwort, kAbgebrochen);
    EXPECT_FALSE(innenStandNachSchliessen) << "the inner dialog stood after the close";
    Aufraeumen();
    EXPECT_TRUE(lebt.isNull());
    EXPECT_EQ(DialogLauf_class::Stehend(), 0);
}

// A dialog of the whole program begun in a call of a window is not that window's: the window's
// close leaves it standing and its answer counts; the window goes once the call has returned.
TEST(DialogRun, ADialogOfTheWholeProgramOutlivesTheWindowsClose)
{
    auto* fenster = new QWidget;
    const QPointer<QWidget> lebt(fenster);
    bool standNachSchliessen = false;
    int antwort = -1;
    {
        const WindowCall_class aufruf(fenster);
        const ProgrammDialog_class ganzesProgramm;
        QDialog dialog;
        ImDialog(&dialog, [&] {
            WindowCall_class::Zerstoeren(fenster);
            standNachSchliessen = dialog.isVisible();
            dialog.done(QDialog::Accepted);
        });
        antwort = DialogAusfuehren(dialog, kAbgebrochen);
        EXPECT_FALSE(lebt.isNull()) << "the window went under its call";
    }
    EXPECT_EQ(antwort, QDialog::Accepted);
    EXPECT_TRUE(standNachSchliessen);
    Aufraeumen();
    EXPECT_TRUE(lebt.isNull());
}

}  // namespace
