#pragma once
// The document base of every open database: the framework's steps (new, open, save, close,
// may the frame close) turned into seven virtual operations, the frame and first view that
// show the document, and the hand-over of perimeter device files to the receivers.
//
// The document template of the application creates a document, stores its frame and first view
// (Rahmen, ErsteAnsicht) when it shows it and calls OnNewDocument or OnOpenDocument; a false
// result makes it delete the document again. GUI thread only.
#include "core/StringClass.h"

class QWidget;

class Document_class {
public:
    Document_class();
    virtual ~Document_class();
    Document_class(const Document_class&) = delete;
    Document_class& operator=(const Document_class&) = delete;

    // --- The framework's steps -------------------------------------------------------------
    virtual int IsModified() const { return geaendert_; }
    virtual void SetModifiedFlag(int geaendert) { geaendert_ = geaendert; }
    // File New: Neu; on success the document becomes the program's newest document.
    virtual bool OnNewDocument();
    // File Open, the recent files, the shell and dropped files. A device file (PDI, DCM, OC1,
    // HFA) is copied into the exchange folder for the receivers and opens no window (false).
    virtual bool OnOpenDocument(const String_class& pfad);
    // Save As: Speichern does the work (asking before it replaces a database); always true.
    virtual bool OnSaveDocument(const String_class& pfad);
    // With a frame: only the document's own frame may close it (and only when the framework
    // agrees); without one, while SchliessenErlaubt is set.
    virtual bool CanCloseFrame(QWidget* rahmen, bool rahmenErlaubt);
    virtual void OnCloseDocument() {}

    // --- The seven operations of a document -------------------------------------------------
    virtual int BefehlVerfuegbar(int befehl);
    virtual int Initialisieren() = 0;
    virtual int DateiNamePruefen(String_class& pfad);
    virtual int Neu();
    virtual int Oeffnen(String_class pfad) = 0;
    // `fehlerWennVorhanden`: what a save under a new name does where a file of that name is
    // (kVorhanden...). A database held by another program is never replaced.
    virtual int Speichern(String_class& pfad, int fehlerWennVorhanden);
    enum : int {
        kVorhandenErsetzen = 0,  // replaced: the program's own earlier file of that name
        kVorhandenFehler = 1,    // the save fails
        kVorhandenFragen = 2,    // a name of the user's: replaced only on the user's yes
    };
    virtual int Schliessen() = 0;

    // Closes the frame when it is shown (the frame then closes the document), else Schliessen.
    void DokumentSchliessen();

    // The document's path name as the framework shows it; `zuletztBenutzt` also puts it into
    // the recent files (through ZuletztBenutztMelden).
    void SetPathName(const String_class& pfad, int zuletztBenutzt);
    // Where a path for the recent files goes; the program registers its list (null: nowhere).
    static void (*ZuletztBenutztMelden)(const String_class& pfad);
    const String_class& PathName() const { return pfadName_; }
    int InZuletztBenutzt() const { return zuletztBenutzt_; }

    QWidget* Rahmen = nullptr;        // the frame that shows the document, not owned
    QWidget* ErsteAnsicht = nullptr;  // its first view, not owned
    int SchliessenErlaubt = 0;

    // Copies a device file into the exchange folder under its own file name alone; an existing
    // file there is kept. true when copied.
    static bool GeraeteDateiUebergeben(const String_class& pfad);

private:
    int geaendert_ = 0;
    int zuletztBenutzt_ = 0;
    String_class pfadName_;
};

// The files of the database pair that `pfad` names (its ".phf" or ".phd") which a replacement
// stopped between its steps left kept beside their names (platform/AtomicFile.h) go back under
// them where nothing stands.
void KeptFilesPutBack(const String_class& pfad);
