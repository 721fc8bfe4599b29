#pragma once
// The search dialog: asks for the text the test list is searched with. The prompt follows the
// list's sort key (name, birth date, exam date, instrument and program); a date search takes
// at most 10 characters with the proposed text selected. Ends with 1 (search), 2 (cancel: the
// text is emptied) or 32811 (F3: search on with the text typed).
//
// While a DialogScript is installed (tests) Ausfuehren records the dialog (kind Question, the
// text as it stands) and takes its end code from the script; the text stays as the caller set
// it, except that cancel empties it.
#include <QDialog>

#include "core/StringClass.h"

class QLabel;
class QLineEdit;

class SuchenDialog_klasse : public QDialog {
public:
    enum : int { kOk = 1, kAbbrechen = 2, kWeiter = 32811 };
    // The dialog's context help id.
    static constexpr int kHilfe = 131194;

    explicit SuchenDialog_klasse(QWidget* parent = nullptr);
    ~SuchenDialog_klasse() override;

    // The caption: 40032 with `keinWeiterer`, else 40031 with `nichtGefunden`, else 40030.
    void TitelWaehlen(int nichtGefunden, int keinWeiterer);
    const String_class& Titel() const { return titel_; }
    // The prompt mode of a search kind: 1 name, 2 birth date, 3 exam date, 4 instrument, 0 none.
    static int PromptModus(int suchArt);

    int Ausfuehren();

    int SuchArt = 3;
    String_class Text;

protected:
    void keyPressEvent(QKeyEvent* ereignis) override;
    void reject() override;

private:
    void Vorbereiten();

    String_class titel_;
    QLineEdit* eingabe_ = nullptr;
    QLabel* prompts_[4] = {};
};
