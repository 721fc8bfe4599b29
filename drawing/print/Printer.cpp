/*
 * Collects documents page by page from the caller and puts them on a printer or into a PDF file
 * from a background thread. The caller begins a document, then for each page calls SeiteAnlegen,
 * draws and calls Seitenvorschub, and at last calls DokumentAbschliessen. The thread takes
 * finished pages in the order of their numbers and ends a document once it is complete and its
 * pages are printed. Both sides meet in the job list, whose changes are made under lock_ and
 * announced through wecker_; the settings have a lock of their own. Without ThreadStarten the jobs
 * only pile up.
 */
#include "drawing/print/Printer.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>
#include <algorithm>
#include <chrono>
#include <map>

#include "core/System.h"
#include "drawing/Surface.h"
#include "drawing/VirtualDevice.h"
#include "drawing/print/PrintDialog.h"
#include "drawing/print/PrintPage.h"
#include "platform/AtomicFile.h"
#include "platform/FreeName.h"
#include "platform/GuiThread.h"
#include "platform/QtPath.h"
#include "ui/FormTexts.h"
#include "ui/ModalRun.h"
#include "ui/SystemModalBox.h"

// The device is what gets printed. For a page the printer made itself it points to the object in
// eigene, and that pointer survives a move of the entry, since only the ownership moves. Any other
// page goes back through SeiteFreigeben.
struct DruckSeite {
    VirtualDeviceView_class* device = nullptr;
    std::unique_ptr<PrintPage_class> eigene;  // a page the printer made itself
};

// One document with its pages, numbered from 1. Entries from naechsteSeite up to fertigeSeiten
// wait for the thread; a higher number is the page still being drawn, which the thread leaves
// alone.
struct DruckAuftrag {
    String_class name;
    bool komplett = false;
    QSize seitenGroesse;
    std::map<int, DruckSeite> seiten;
    int naechsteSeite = 1;
    int fertigeSeiten = 0;
    // The document on the device.
    std::unique_ptr<QPrinter> drucker;
    // Declared after the printer so that it is destroyed first: a QPainter must not outlive the
    // device it paints on.
    std::unique_ptr<QPainter> maler;
    bool laeuft = false;          // started and neither ended nor abandoned
    bool startFehler = false;     // the start failed: no pages are recorded
    bool fehlerGemeldet = false;  // one error message per document
    // True scales the page picture to seitenGroesse; false puts it out with one device pixel for
    // each picture pixel.
    bool strecken = true;
    int gedruckteSeiten = 0;
    std::string teilDatei;          // PDF: the file being written
    platform::FileClaim teilClaim;  // held while it is written
    std::string zielDatei;          // PDF: the name it gets when complete
};

namespace {

constexpr const char* kAutomatikDatei = "AutomaticPrint.txt";

std::string ErsteZeile(const std::string& pfad)
{
    // The exchange folder is shared: read through platform, never through a link there.
    std::string inhalt;
    platform::ReadWholeFile(pfad, inhalt);
    // Without a line end find returns npos, which min turns into 1024, and substr stops at the end
    // of the text by itself. A longer first line is cut at 1024 bytes.
    const std::string zeile = inhalt.substr(0, std::min<std::size_t>(inhalt.find('\n'), 1024));
    String_class text(zeile);
    text.Trim();
    return text;
}

// Sends a page to the device in bands of rows: bands that are all white are left out (the
// paper is white), the others go as true colour, which the device's engine reads line by line
// (an indexed picture pixel by pixel), without a true-colour copy of the whole page.
void BildAusgeben(QPainter& maler, const QImage& bild, QSize ziel)
{
    constexpr int kBand = 128;
    const bool indiziert = bild.format() == QImage::Format_Indexed8;
    // A table without white gives -1, stored as 255. The indices of a PrintPage_class picture stay
    // below 16, so no band of it would then be taken for white.
    const uchar weiss = indiziert ? static_cast<uchar>(bild.colorTable().indexOf(qRgb(255, 255, 255))) : 0;
    // The page's colours go to the file as they are: no lossy image compression.
    maler.setRenderHint(QPainter::LosslessImageRendering);
    const double sx = static_cast<double>(ziel.width()) / bild.width();
    const double sy = static_cast<double>(ziel.height()) / bild.height();
    // A picture of 300 rows goes out in bands of 128, 128 and 44 rows.
    for (int y = 0; y < bild.height(); y += kBand) {
        const int h = std::min(kBand, bild.height() - y);
        if (indiziert) {
            bool leer = true;
            for (int z = y; z < y + h && leer; ++z) {
                const uchar* zeile = bild.constScanLine(z);
                leer = std::all_of(zeile, zeile + bild.width(), [weiss](uchar c) { return c == weiss; });
            }
            if (leer)
                continue;
        }
        const QImage band = bild.copy(0, y, bild.width(), h).convertToFormat(QImage::Format_RGB32);
        // The target edges stay fractional, so that a band ends where the next one begins; edges
        // rounded one by one could leave a gap or an overlap.
        maler.drawImage(QRectF(0, y * sy, bild.width() * sx, h * sy), band, band.rect());
    }
}

// The page's texts once more, as invisible text over their pixels, so that the document keeps
// them as text.
void TexteAuflegen(QPainter& maler, const PrintPage_class& seite, QSize bild, QSize ziel)
{
    if (seite.Texte().empty() || bild.isEmpty())
        return;
    const double sx = static_cast<double>(ziel.width()) / bild.width();
    const double sy = static_cast<double>(ziel.height()) / bild.height();
    // Saved and restored, so that the invisible pen and the last font do not stay on the painter
    // for the next page.
    maler.save();
    maler.setPen(QColor(0, 0, 0, 0));
    for (const PrintPage_class::Textzeile& t : seite.Texte()) {
        QFont schrift = t.schrift;
        // The font follows the vertical scale: 40 pixels at sy = 0.5 become 20, and never less
        // than 1, as Qt refuses a pixel size of 0. A font set in points reports -1 here and is
        // left as it is.
        if (schrift.pixelSize() > 0)
            schrift.setPixelSize(std::max(1, static_cast<int>(schrift.pixelSize() * sy)));
        maler.setFont(schrift);
        // Measured for the output device, whose ascent turns the top-left corner of the line into
        // the baseline drawText needs.
        const QFontMetricsF masse(schrift, maler.device());
        maler.drawText(QPointF(t.lage.x() * sx, t.lage.y() * sy + masse.ascent()), t.text);
    }
    maler.restore();
}

}  // namespace

Printer_class::Printer_class(PrintDialog_class* dialog) : dialog_(dialog)
{
    EinstellungenUebernehmen(false);
}

Printer_class::~Printer_class()
{
    // Overrides of a derived class no longer take effect here, as its part of the object is
    // already gone. A class that hands out pages of its own has to call AllesVerwerfen in its own
    // destructor to get them back.
    AllesVerwerfen();
}

void Printer_class::AllesVerwerfen()
{
    // Has to come first and wait: while the thread prints it uses a job without holding lock_, so
    // the jobs may be taken away only after it has ended.
    ThreadStoppen(true);
    std::deque<std::unique_ptr<DruckAuftrag>> reste;
    {
        std::lock_guard<std::mutex> lock(lock_);
        reste.swap(auftraege_);
        aktuellerAuftrag_ = nullptr;
        aktuelleSeite_ = nullptr;
        for (auto& auftrag : reste)
            DokumentAbbrechen(*auftrag);
    }
    // Pages go back after lock_ is released, so that a SeiteFreigeben which calls into the printer
    // again does not block itself. The printer's own pages go with their jobs.
    for (auto& auftrag : reste)
        for (auto& [nummer, seite] : auftrag->seiten)
            if (!seite.eigene && seite.device)
                SeiteFreigeben(seite.device);
}

bool Printer_class::EinstellungenUebernehmen(bool ausDialog)
{
    // Filled in before the lock is taken, because Einstellungen locks the same mutex, which is not
    // recursive. If the dialog has nothing to give, the old settings stay.
    DruckerEinstellungen_klasse neu;
    if (ausDialog) {
        if (!dialog_ || !dialog_->DCHolen(&neu))
            return false;
    } else {
        // The PDF folder is put in before the standard settings are fetched, so that it is carried
        // over from the dialog or from the settings so far.
        neu.pdfVerzeichnis = dialog_ ? dialog_->PdfVerzeichnis() : Einstellungen().pdfVerzeichnis;
        StandardDruckerEinstellungen(neu);
    }
    std::lock_guard<std::mutex> lock(einstellungenSperre_);
    einstellungen_ = neu;
    eingestellt_ = true;
    return true;
}

bool Printer_class::DruckerAuswaehlen(bool automatisch)
{
    {
        std::lock_guard<std::mutex> lock(einstellungenSperre_);
        PrintDialog_class::EinstellungenVorbereiten(&einstellungen_);
    }
    if (!dialog_)
        return false;
    if (!automatisch) {
        // Any result but kOk leaves the settings as they were prepared above.
        if (dialog_->Ausfuehren(false) != PrintDialog_class::kOk)
            return false;
        return EinstellungenUebernehmen(true);
    }
    // The automatic choice asks nobody: the first line of a file in the exchange folder names the
    // printer. If no printer goes by that name, the dialog keeps the device it has.
    const std::string name = ErsteZeile(std::string(System_klasse::ExchangeVerzeichnis()) + kAutomatikDatei);
    if (DruckerNachNamenWaehlen(name)) {
        const DruckerEinstellungen_klasse gewaehlt = Einstellungen();
        dialog_->DCNeuErzeugen(&gewaehlt);
    }
    dialog_->AutomatikVorbereiten();
    // DCHolen with null only asks whether the dialog has a device; without one the standard device
    // is fetched. The same question at the end decides the result.
    if (!dialog_->DCHolen(nullptr))
        dialog_->StandardHolen();
    EinstellungenUebernehmen(true);
    return dialog_->DCHolen(nullptr);
}

bool Printer_class::DruckerNachNamenWaehlen(const String_class& name)
{
    // Works on a copy, so that an unknown name leaves the settings untouched and the lock is not
    // held during the search.
    DruckerEinstellungen_klasse neu = Einstellungen();
    if (!DruckerEinstellungenNachNamen(WindowText(name), neu))
        return false;
    std::lock_guard<std::mutex> lock(einstellungenSperre_);
    einstellungen_ = neu;
    return true;
}

const DruckerEinstellungen_klasse Printer_class::Einstellungen() const
{
    // Returns a copy made under the lock, so that the caller has one consistent set even if the
    // print thread replaces the settings meanwhile.
    std::lock_guard<std::mutex> lock(einstellungenSperre_);
    return einstellungen_;
}

QSize Printer_class::SeitenGroesse() const
{
    std::lock_guard<std::mutex> lock(einstellungenSperre_);
    // Until settings have been taken over there is no page size; a PrintPage_class made from this
    // size would have a single pixel.
    if (!eingestellt_)
        return {0, 0};
    // The printable area in device pixels: a width of 8 inches at 600 dots per inch gives 4800.
    // The one resolution value serves both directions.
    return einstellungen_.layout.paintRectPixels(einstellungen_.aufloesungX).size();
}

bool Printer_class::Farbdruck() const
{
    std::lock_guard<std::mutex> lock(einstellungenSperre_);
    return einstellungen_.farbe != 0;
}

bool Printer_class::DokumentBeginnen(const String_class& name)
{
    // Only one document can be open at a time; earlier ones may still be printing.
    if (AuftragOffen())
        return false;
    auto auftrag = std::make_unique<DruckAuftrag>();
    auftrag->name = name;
    auftrag->seitenGroesse = SeitenGroesse();
    auftrag->strecken = streckenAufSeite_ != 0;
    // Called before lock_ is taken, as it takes that lock itself. The job goes into the list even
    // when the start failed: its pages are then refused, and the thread removes it after
    // DokumentAbschliessen.
    DokumentStarten(*auftrag);
    std::lock_guard<std::mutex> lock(lock_);
    aktuellerAuftrag_ = auftrag.get();
    aktuelleSeite_ = nullptr;
    auftraege_.push_back(std::move(auftrag));
    return true;
}

bool Printer_class::DokumentStarten(DruckAuftrag& auftrag)
{
    const DruckerEinstellungen_klasse einstellungen = Einstellungen();
    DruckStatusAnzeigen();
    auftrag.drucker = std::make_unique<QPrinter>(QPrinter::HighResolution);
    QPrinter& drucker = *auftrag.drucker;
    // An empty printer name stands for output to a PDF file.
    if (einstellungen.druckerName.isEmpty()) {
        String_class dateiName(auftrag.name);
        dateiName.RemoveInvalidNameChars(0);
        dateiName.Trim();
        if (dateiName.empty())
            dateiName = "Velmorin";
        auftrag.zielDatei = PdfOrdner(einstellungen) + std::string(dateiName.c_str()) + ".pdf";
        // The document grows under a temporary name beside its target and gets a final name only
        // in DokumentEnde, so that an unfinished file does not look like a finished one.
        auftrag.teilDatei = platform::CreateTempFileBeside(auftrag.zielDatei + ".part", auftrag.teilClaim);
        drucker.setOutputFormat(QPrinter::PdfFormat);
        // Written through the file made here, whatever its name names meanwhile.
        if (!auftrag.teilDatei.empty())
            drucker.setOutputFileName(
                platform::QtPath(platform::DescriptorPath(auftrag.teilClaim.Descriptor())));
    } else {
        drucker.setPrinterName(einstellungen.druckerName);
    }
    // The page devices are made at this resolution: the device must draw at the same.
    drucker.setResolution(einstellungen.aufloesungX);
    drucker.setPageLayout(einstellungen.layout);
    drucker.setColorMode(einstellungen.farbe ? QPrinter::Color : QPrinter::GrayScale);
    drucker.setCopyCount(1);
    drucker.setDocName(WindowText(auftrag.name));
    auftrag.maler = std::make_unique<QPainter>();
    // Without a temporary file begin is not even called, since the PDF printer was given no file
    // name to write to.
    const bool gestartet =
        (auftrag.zielDatei.empty() || !auftrag.teilDatei.empty()) && auftrag.maler->begin(&drucker);
    if (!gestartet) {
        if (!auftrag.teilDatei.empty())
            platform::RemoveTempFile(auftrag.teilDatei);
        // The painter goes before the device it refers to.
        auftrag.maler.reset();
        auftrag.drucker.reset();
        auftrag.startFehler = true;
        FehlerEinmal(auftrag, 0);
        return false;
    }
    auftrag.laeuft = true;
    std::lock_guard<std::mutex> lock(lock_);
    // Counts only documents that really began. The flag laeuft, set just before, makes sure that
    // DokumentEnde or DokumentAbbrechen takes each one off again just once.
    ++laufendeDokumente_;
    return true;
}

bool Printer_class::SeiteAnlegen(VirtualDeviceView_class* seite)
{
    DruckAuftrag* auftrag = nullptr;
    int nummer = 0;
    {
        std::unique_lock<std::mutex> lock(lock_);
        auftrag = aktuellerAuftrag_;
        if (!auftrag || auftrag->startFehler)
            return false;
        // One more than the finished pages: the page about to be drawn. The thread does not touch
        // it until Seitenvorschub raises that count.
        nummer = auftrag->fertigeSeiten + 1;
        // Bounded memory: wait until the thread has taken a page, keeping the GUI alive.
        while (aktiv_ && !stopp_ && WartendeSeitenGesperrt() >= kMaxWartendeSeiten) {
            // A short wait, so that the conditions are looked at again even without a signal. The
            // loop runs only while the thread is active, since nobody else would free a place.
            wecker_.wait_for(lock, std::chrono::milliseconds(10));
            // Released while events are handled: they can lead to calls into the printer that take
            // lock_ themselves.
            lock.unlock();
            if (platform::IsGuiThread())
                MitEreignissenWarten(10);
            lock.lock();
        }
    }
    DruckSeite eintrag;
    // The caller's page comes first, then one from SeiteErzeugen; only when both are null does the
    // printer make and own a page.
    eintrag.device = seite ? seite : SeiteErzeugen(nummer);
    if (!eintrag.device) {
        eintrag.eigene = std::make_unique<PrintPage_class>(auftrag->seitenGroesse);
        eintrag.device = eintrag.eigene.get();
    }
    std::lock_guard<std::mutex> lock(lock_);
    aktuelleSeite_ = eintrag.device;
    auftrag->seiten[nummer] = std::move(eintrag);
    return true;
}

void Printer_class::FlaecheAusgeben(int x, int y, const VirtualDeviceView_class* flaeche)
{
    {
        // The lock covers just the check and is gone before an error box can open below.
        std::lock_guard<std::mutex> lock(lock_);
        if (aktuellerAuftrag_ && aktuellerAuftrag_->startFehler)
            return;  // reported once at the start
    }
    if (!aktuelleSeite_) {
        FehlerZeigen("Error: Printer has no virtual device area specified\n");
        return;
    }
    if (!flaeche)
        return;
    if (auto* seite = dynamic_cast<PrintPage_class*>(aktuelleSeite_)) {
        // Line positions count from the corner of the surface, so (x, y) is added: a line at (5,
        // 40) on a surface placed at (100, 200) is noted at (105, 240).
        seite->Einblenden(x, y, flaeche->SectionImage());
        // The lines of a text object stay searchable text of the document.
        if (const auto* f = dynamic_cast<const VirtuelleFlaeche_klasse*>(flaeche))
            for (const VirtuelleFlaeche_klasse::SeitenZeile& z : f->SeitenZeilen)
                seite->TextVermerken(QPoint(x + z.lage.x(), y + z.lage.y()), z.text, z.schrift);
        return;
    }
    // A page the caller supplied: any off-screen device takes the picture the same way.
    auto* geraet = dynamic_cast<VirtualDevice_class*>(aktuelleSeite_);
    const auto* quelle = dynamic_cast<const VirtualDevice_class*>(flaeche);
    if (geraet && quelle)
        geraet->DeviceEinblenden(x, y, *quelle, 0);
    else
        FehlerZeigen("Error: The printer page cannot take this picture\n");
}

void Printer_class::TextAusgeben(QPoint at, const String_class& text, Font_class* schrift)
{
    {
        std::lock_guard<std::mutex> lock(lock_);
        if (aktuellerAuftrag_ && aktuellerAuftrag_->startFehler)
            return;
    }
    if (auto* seite = dynamic_cast<PrintPage_class*>(aktuelleSeite_)) {
        // Set for this one call only. The page does not own the font, and the caller may delete it
        // afterwards.
        seite->AktuelleSchrift = schrift;
        seite->TextAusgeben(at, text);
        seite->AktuelleSchrift = nullptr;
    } else if (auto* geraet = dynamic_cast<VirtualDevice_class*>(aktuelleSeite_)) {
        geraet->font = schrift;
        geraet->TextAusgeben(at, text);
        geraet->font = nullptr;
    } else if (aktuelleSeite_) {
        // Reached only by a page of neither kind. Without a current page the text is dropped with
        // no message, unlike a picture.
        FehlerZeigen("Error: The printer page cannot take this text\n");
    }
}

bool Printer_class::Seitenvorschub()
{
    {
        std::lock_guard<std::mutex> lock(lock_);
        // The drawing side lets go of the page in the same locked step that hands it to the thread
        // by raising fertigeSeiten.
        aktuelleSeite_ = nullptr;
        if (aktuellerAuftrag_ && !aktuellerAuftrag_->startFehler)
            ++aktuellerAuftrag_->fertigeSeiten;
    }
    wecker_.notify_all();
    return true;
}

bool Printer_class::DokumentAbschliessen()
{
    {
        std::lock_guard<std::mutex> lock(lock_);
        // Tells the thread that no more pages follow, so that it can end the document once the
        // finished ones are out. A page without its Seitenvorschub is not printed.
        if (aktuellerAuftrag_)
            aktuellerAuftrag_->komplett = true;
        aktuellerAuftrag_ = nullptr;
        aktuelleSeite_ = nullptr;
    }
    wecker_.notify_all();
    DokumentBeendet();
    return true;
}

bool Printer_class::AuftragOffen() const
{
    std::lock_guard<std::mutex> lock(lock_);
    return aktuellerAuftrag_ != nullptr;
}

// Stays true after DokumentAbschliessen until the thread has ended the last started document.
bool Printer_class::Beschaeftigt() const
{
    std::lock_guard<std::mutex> lock(lock_);
    return laufendeDokumente_ > 0;
}

int Printer_class::WartendeSeiten() const
{
    std::lock_guard<std::mutex> lock(lock_);
    return WartendeSeitenGesperrt();
}

// The caller must hold lock_; WartendeSeiten is the form that takes it. The page being drawn does
// not count: with fertigeSeiten at 3 and entries 2, 3 and 4 the result is 2.
int Printer_class::WartendeSeitenGesperrt() const
{
    int zahl = 0;
    for (const auto& auftrag : auftraege_)
        for (const auto& [nummer, seite] : auftrag->seiten)
            if (nummer <= auftrag->fertigeSeiten)
                ++zahl;
    return zahl;
}

bool Printer_class::ThreadStarten()
{
    std::lock_guard<std::mutex> lock(lock_);
    // A thread that has not yet acted on a stop request simply goes on once the request is
    // withdrawn.
    if (aktiv_) {
        stopp_ = false;
        return true;
    }
    // A thread that has run out still has to be joined, since assigning to a joinable std::thread
    // ends the program. Joining under lock_ does not block: the thread clears aktiv_ as its last
    // step under that lock.
    if (thread_.joinable()) {
        // An ended thread; it no longer touches the printer.
        thread_.join();
    }
    stopp_ = false;
    try {
        // Set before the thread exists; the new thread then waits for lock_ until this function
        // returns.
        aktiv_ = true;
        thread_ = std::thread([this] { DruckThread(); });
    } catch (...) {
        aktiv_ = false;
        FehlerZeigen("Error: Background printing thread creation fails");
        return false;
    }
    return true;
}

// Only asks for the stop and does not wait. The thread finishes the page it is printing; what is
// left stays in the list for a later ThreadStarten.
void Printer_class::ThreadBeenden()
{
    {
        std::lock_guard<std::mutex> lock(lock_);
        stopp_ = true;
    }
    wecker_.notify_all();
}

void Printer_class::ThreadStoppen(bool warten)
{
    ThreadBeenden();
    // A thread cannot join itself, so a call from the print thread leaves it at the request.
    if (warten && thread_.joinable() && thread_.get_id() != std::this_thread::get_id())
        thread_.join();
}

void Printer_class::DruckThread()
{
    std::unique_lock<std::mutex> lock(lock_);
    while (!stopp_) {
        // Checked under the same lock that wait gives up, so work announced in between is not
        // missed. The lock is released for the printing because AuftraegeDrucken takes it itself.
        if (ArbeitVorhanden()) {
            lock.unlock();
            AuftraegeDrucken();
            lock.lock();
            continue;
        }
        wecker_.wait(lock);
    }
    aktiv_ = false;
    lock.unlock();
    wecker_.notify_all();
}

// Call it with lock_ held. A complete document counts as work even with no page left, because it
// still has to be ended.
bool Printer_class::ArbeitVorhanden() const
{
    for (const auto& auftrag : auftraege_) {
        if (auftrag->naechsteSeite <= auftrag->fertigeSeiten)
            return true;
        if (auftrag->komplett)
            return true;
    }
    return false;
}

void Printer_class::AuftraegeDrucken()
{
    bool hatteAuftraege = false;
    std::unique_lock<std::mutex> lock(lock_);
    while (!auftraege_.empty() && !stopp_) {
        DruckAuftrag* auftrag = auftraege_.front().get();
        hatteAuftraege = true;
        while (auftrag->naechsteSeite <= auftrag->fertigeSeiten && !stopp_) {
            const int nummer = auftrag->naechsteSeite;
            DruckSeite seite;
            // A number can lack an entry when Seitenvorschub came without SeiteAnlegen; it is
            // passed over and nothing is printed for it.
            auto it = auftrag->seiten.find(nummer);
            if (it != auftrag->seiten.end()) {
                // Taken out of the map under the lock, which also frees its place in the count
                // that SeiteAnlegen waits on.
                seite = std::move(it->second);
                auftrag->seiten.erase(it);
            }
            // Printing is slow, so the caller may go on drawing meanwhile. The job pointer stays
            // valid: only this thread removes jobs, apart from AllesVerwerfen, which waits for the
            // thread first.
            lock.unlock();
            if (seite.device) {
                SeiteDrucken(*auftrag, nummer, seite.device);
                if (!seite.eigene)
                    SeiteFreigeben(seite.device);
                seite.eigene.reset();
            }
            lock.lock();
            ++auftrag->naechsteSeite;
            wecker_.notify_all();  // a page place is free
        }
        // The first document is still open and has no finished page left: back to DruckThread,
        // which waits for the next signal.
        if (stopp_ || !auftrag->komplett || auftrag->naechsteSeite <= auftrag->fertigeSeiten)
            break;
        // Once out of the list the job belongs to this function alone, so it can be ended without
        // lock_, which DokumentEnde needs for itself.
        std::unique_ptr<DruckAuftrag> fertig = std::move(auftraege_.front());
        auftraege_.pop_front();
        lock.unlock();
        DokumentEnde(*fertig);
        fertig.reset();
        lock.lock();
    }
    // Decided while the lock is held; a stop or a job that has arrived meanwhile puts off the
    // final steps.
    const bool alleGedruckt = hatteAuftraege && auftraege_.empty() && !stopp_;
    lock.unlock();
    if (alleGedruckt) {
        AlleAuftraegeGedruckt();
        if (dialog_)
            dialog_->DCNeuErzeugen(nullptr);
        EinstellungenUebernehmen(false);
    }
}

void Printer_class::SeiteDrucken(DruckAuftrag& auftrag, int nummer, VirtualDeviceView_class* seite)
{
    if (!auftrag.laeuft)
        return;
    (void)nummer;
    bool ok = false;
    try {
        // The painter's begin has already opened the first page, so three pages need two calls of
        // newPage.
        if (auftrag.gedruckteSeiten > 0 && !auftrag.drucker->newPage()) {
            FehlerEinmal(auftrag, 0);
            return;
        }
        SeiteBegonnen();
        const QImage& bild = seite->SectionImage();
        if (SeitenBeobachter)
            SeitenBeobachter(bild);
        // With stretching, a picture of 2400 x 3400 on a page of 4800 x 6800 is drawn at twice its
        // size; without it the target is the picture's own size.
        const QSize ziel = auftrag.strecken ? auftrag.seitenGroesse : bild.size();
        if (auftrag.maler->isActive() && !bild.isNull()) {
            BildAusgeben(*auftrag.maler, bild, ziel);
            if (const auto* seiteMitText = dynamic_cast<const PrintPage_class*>(seite))
                TexteAuflegen(*auftrag.maler, *seiteMitText, bild.size(), ziel);
            ok = true;
        } else {
            FehlerZeigen("Error: 'DrawDevice' on Printer fails !");
        }
        SeiteEndet();
        // Counted even when nothing could be drawn, so that the following page starts on a new
        // sheet.
        ++auftrag.gedruckteSeiten;
    } catch (...) {
        // Caught here because an exception leaving the thread function would end the program.
        FehlerZeigen("Error: Protection fault in 'DrawDevice' of Printer");
    }
    if (!ok)
        FehlerEinmal(auftrag, 0);
}

void Printer_class::DokumentEnde(DruckAuftrag& auftrag)
{
    if (!auftrag.laeuft)
        return;
    auftrag.laeuft = false;
    // Finishes the document, so it has to come before the file is moved to its final name.
    bool ok = auftrag.maler->end();
    if (!auftrag.zielDatei.empty()) {
        std::string vergeben;
        // Moved only if the temporary name still stands for the file made at the start. The name
        // it really got comes back in vergeben, as the wanted one may be taken.
        if (ok)
            ok = auftrag.teilClaim.StandsFor(auftrag.teilDatei) &&
                 platform::MoveToFreeName(auftrag.teilDatei, auftrag.zielDatei, vergeben);
        if (!ok)
            platform::RemoveTempFile(auftrag.teilDatei);
        auftrag.teilClaim.Release();
        if (ok)
            DateiGeschrieben(vergeben);
    }
    {
        // Counted down before anything is reported, so that Beschaeftigt no longer includes this
        // document when DokumentBeendet or an error message runs.
        std::lock_guard<std::mutex> lock(lock_);
        --laufendeDokumente_;
    }
    if (ok && !auftrag.fehlerGemeldet)
        DokumentBeendet();
    else
        FehlerEinmal(auftrag, 0);
    auftrag.fehlerGemeldet = false;
}

void Printer_class::DokumentAbbrechen(DruckAuftrag& auftrag)
{
    // Under lock_ (destructor) or with the job owned by the caller.
    if (!auftrag.laeuft)
        return;
    auftrag.laeuft = false;
    // The abort comes before end, so that the painter closes a document that is already cancelled.
    auftrag.drucker->abort();
    auftrag.maler->end();
    if (!auftrag.teilDatei.empty())
        platform::RemoveTempFile(auftrag.teilDatei);
    --laufendeDokumente_;
}

void Printer_class::FehlerEinmal(DruckAuftrag& auftrag, int meldung)
{
    if (auftrag.fehlerGemeldet)
        return;
    // Set before reporting, so that an error raised during the report does not bring a second
    // message.
    auftrag.fehlerGemeldet = true;
    DruckfehlerMelden(meldung);
}

// Null makes SeiteAnlegen create a page of its own.
VirtualDeviceView_class* Printer_class::SeiteErzeugen(int /*seitenNummer*/)
{
    return nullptr;
}

// Called for pages the printer does not own, once they are printed or discarded. After printing
// this happens on the print thread.
void Printer_class::SeiteFreigeben(VirtualDeviceView_class* /*seite*/) {}

void Printer_class::FehlerZeigen(const char* text)
{
    // A copy, because on another thread the box opens later, when the caller's text may be gone;
    // the call itself returns without waiting for it.
    const std::string meldung(text);
    if (platform::IsGuiThread())
        ShowSystemModalBox("Velmorin", meldung);
    else
        platform::PostToGuiThread([meldung] { ShowSystemModalBox("Velmorin", meldung); });
}
