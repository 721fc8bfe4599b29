// A window closed while a call of it runs: hidden at once, destroyed once the last call that
// holds it has returned, and the call learns that its window no longer stands.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointer>
#include <QWidget>
#include <memory>

#include "ui/WindowCall.h"

namespace {

void Aufraeumen()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(WindowCall, AWindowWithoutARunningCallGoesAtOnce)
{
    auto* fenster = new QWidget;
    QPointer<QWidget> weg(fenster);
    auto* anderes = new QWidget;  // a call of another window holds nothing here
    {
        const WindowCall_class aufruf(anderes);
        EXPECT_TRUE(WindowCall_class::Zerstoeren(fenster));
        EXPECT_TRUE(weg.isNull());
    }
    EXPECT_TRUE(WindowCall_class::Zerstoeren(anderes));
    EXPECT_TRUE(WindowCall_class::Zerstoeren(nullptr));
}

// Who runs the call: the window itself, a child of it, an object it owns without being its
// parent (a menu object), each nested in a second call of the same kind.
TEST(WindowCall, AWindowClosedUnderItsCallGoesWhenTheLastCallReturns)
{
    enum Wer { kSelbst, kKind, kBesitz };
    for (const Wer wer : {kSelbst, kKind, kBesitz}) {
        SCOPED_TRACE(wer);
        auto* fenster = new QWidget;
        fenster->show();
        QPointer<QWidget> lebt(fenster);
        auto* kind = new QWidget(fenster);
        auto besitz = std::make_unique<QObject>();
        WindowCall_class::BesitzerSetzen(besitz.get(), fenster);
        QObject* rufer = wer == kSelbst ? static_cast<QObject*>(fenster)
                         : wer == kKind ? static_cast<QObject*>(kind)
                                        : besitz.get();
        {
            const WindowCall_class aussen(rufer);
            {
                const WindowCall_class innen(rufer);
                EXPECT_EQ(WindowCall_class::Laufend(fenster), 2);
                EXPECT_FALSE(WindowCall_class::Zerstoeren(fenster));
                EXPECT_FALSE(fenster->isVisible()) << "hidden at once";
                EXPECT_TRUE(WindowCall_class::Wartet(fenster));
                EXPECT_FALSE(innen.Besteht());
                EXPECT_FALSE(WindowCall_class::Zerstoeren(fenster));  // a second close changes nothing
            }
            Aufraeumen();
            ASSERT_FALSE(lebt.isNull()) << "gone while a call still ran";
            EXPECT_FALSE(aussen.Besteht());
        }
        Aufraeumen();
        EXPECT_TRUE(lebt.isNull()) << "still there after the last call";
        WindowCall_class::BesitzerSetzen(besitz.get(), nullptr);
    }
}

TEST(WindowCall, ACallStandsWhileItsWindowIsNotClosed)
{
    auto fenster = std::make_unique<QWidget>();
    const WindowCall_class aufruf(fenster.get());
    EXPECT_TRUE(aufruf.Besteht());
    EXPECT_FALSE(WindowCall_class::Wartet(fenster.get()));
    const WindowCall_class ohne(nullptr);
    EXPECT_FALSE(ohne.Besteht());
    EXPECT_EQ(WindowCall_class::Laufend(nullptr), 0);
}

}  // namespace
