// The owner-drawn list control: two-stage paint, key records, the wheel record.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QWheelEvent>
#include <vector>

#include "database/ListboxControl.h"

namespace {

// Feeds paint, key and wheel events to the list control and checks what reaches its overridable
// methods. Probe overrides them to count the paints and collect the records, and Form is the
// parent that catches the keys the control passes on. The tests trigger everything synchronously
// through grab, keyClick and sendEvent, so the counters can be read right after each call.
struct Probe : ListboxControl_class {
    using ListboxControl_class::ListboxControl_class;
    void Paint(const QRect&) override { ++paints; }
    void NachZeichnen(ListboxControl_class* control) override
    {
        ++nachZeichnen;
        // Overwritten by each call, so it tells about the last one: the control passed in is this
        // one, a painter is active and the after-paint stage is on.
        nachMitMaler = control == this && AktiverMaler() != nullptr && ImNachZeichnen();
    }
    void TasteGedrueckt(const ListenTastenEreignis& e) override { tasten.push_back(e); }
    void MausRad(const ListenMausEreignis& e) override { rad.push_back(e); }
    int paints = 0;
    int nachZeichnen = 0;
    bool nachMitMaler = false;
    std::vector<ListenTastenEreignis> tasten;
    std::vector<ListenMausEreignis> rad;
};

struct Form : QWidget {
    // Does not call the base class, so a key that arrives here is recorded and goes no further.
    void keyPressEvent(QKeyEvent* e) override { weitergereicht.push_back(e->key()); }
    std::vector<int> weitergereicht;
};

}  // namespace

TEST(ListboxControl, AfterPaintRunsAlsoWhilePaintingIsDisabled)
{
    Probe box;
    box.resize(60, 40);
    EXPECT_EQ(box.ZeichnenErlaubt(), 0);
    box.grab();
    EXPECT_EQ(box.paints, 0);
    EXPECT_EQ(box.nachZeichnen, 1);
    EXPECT_TRUE(box.nachMitMaler);
    box.ZeichnenErlauben(1);
    box.grab();
    EXPECT_EQ(box.paints, 1);
    EXPECT_EQ(box.nachZeichnen, 2);
    // The background is the background brush's colour.
    box.HintergrundFarbeSetzen(0x0000FF);  // red
    // Red sits in the lowest byte of the number, so 0x0000FF comes out as QColor(255, 0, 0).
    EXPECT_EQ(box.grab().toImage().pixelColor(5, 5), QColor(255, 0, 0));
}

TEST(ListboxControl, KeysFillTheRecordAndTabGoesToTheForm)
{
    Form form;
    // The form is the parent and deletes the box, so the test must not.
    Probe* box = new Probe(&form);
    form.show();
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Tab);
    EXPECT_TRUE(box->tasten.empty());
    EXPECT_EQ(form.weitergereicht, std::vector<int>{Qt::Key_Tab});

    QTest::keyClick(box, Qt::Key_Return, Qt::AltModifier);
    QTest::keyClick(box, Qt::Key_Left, Qt::AltModifier | Qt::ShiftModifier);
    // The modifier keys come as keys of their own.
    std::erase_if(box->tasten, [](const ListenTastenEreignis& t) {
        return t.Taste == Qt::Key_Alt || t.Taste == Qt::Key_Shift;
    });
    ASSERT_EQ(box->tasten.size(), 2u);
    // Enter never sets alt.
    EXPECT_EQ(box->tasten[0].Taste, Qt::Key_Return);
    EXPECT_EQ(box->tasten[0].Alt, 0);
    EXPECT_EQ(box->tasten[1].Alt, 1);
    EXPECT_EQ(box->tasten[1].Shift, 1);
    EXPECT_EQ(box->tasten[1].Ctrl, 0);
    // A single press counts as 1, not 0.
    EXPECT_EQ(box->tasten[1].Wiederholung, 1);
}

TEST(ListboxControl, WheelBecomesAMouseRecord)
{
    Probe box;
    box.resize(60, 40);
    // The direct call and the Qt event below both end in MausRad. The record holds the turn times
    // 120 with its sign kept: -120 becomes -14400, and the event's 120 becomes 14400.
    EXPECT_EQ(box.MausEreignisAufbereiten(0x55, -120, 7, 9), 1);
    QWheelEvent rad(QPointF(3, 4), QPointF(3, 4), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
    QApplication::sendEvent(&box, &rad);
    ASSERT_EQ(box.rad.size(), 2u);
    EXPECT_EQ(box.rad[0].Rad, -14400);
    EXPECT_EQ(box.rad[0].Links, 1);
    EXPECT_EQ(box.rad[0].Klicks, 1);
    EXPECT_EQ(box.rad[0].Rechts, 0);
    EXPECT_EQ(box.rad[0].Druck, QPoint(7, 9));
    EXPECT_EQ(box.rad[1].Rad, 14400);
    EXPECT_EQ(box.rad[1].Druck, QPoint(3, 4));
}
