/*
 * Runs the options page on which each port is given its perimeter and its serial line, and on
 * which an own exchange folder and the agent program are set. Choices for ports 1 to 6 take effect
 * at once through the receiver services, while the record is written in Speichern; portsGeaendert_
 * notes that bindings may differ from the stored ones, so that Abbrechen binds those again.
 * Between the two, namen_ holds the chosen device names, and the lists only display them. Binding
 * all ports reads the options record, so the record must be written or read afresh first. While
 * laedt_ is set, the handlers that check it ignore what the page does to its own controls.
 */
#include "shell/PerimeterPage.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/Options.h"
#include "core/System.h"
#include "platform/FileSystem.h"
#include "platform/QtPath.h"
#include "platform/SerialPort.h"
#include "platform/SerialPorts.h"
#include "shell/ProgramWindow.h"
#include "shell/ReceiverAccess.h"
#include "shell/ShellHooks.h"
#include "ui/FormTexts.h"
#include "ui/MessageDialog.h"
#include "ui_PerimeterPage.h"

namespace {
// The device codes offered for ports 1 to 4, in list order. The first entry is also what
// AuswahlAnzeigen shows when a name matches nothing.
constexpr int kSerielleGeraete[] = {4, 0, 13, 2, 17};
constexpr int kDateiGeraete[] = {4,  43, 30, 0,  13, 33, 19, 12, 2,  17, 21, 20, 42,
                                 15, 25, 16, 35, 36, 39, 11, 45, 38, 44, 34, 14};
constexpr int kPerimeterSoftware[] = {4, 21, 20, 42, 15, 26, 16, 35, 36, 39};
// Refused while the agent program receives; a device that failed taken out of the settings;
// the question before the settings are kept per user (it is permanent).
constexpr int kNichtErlaubtText = 55181;
constexpr int kAusgetragenText = 55182;
constexpr int kBenutzerFrageText = 55180;
// The words before the user's and the computer's name.
constexpr int kBenutzerWortText = 55183;
constexpr int kComputerWortText = 55184;
constexpr int kBindungBenutzerText = 4331;
constexpr int kBindungRechnerText = 4332;
constexpr int kBerichtFrageText = 4333;
// The settings report was written, but no program could show it (as the Help menu says it).
constexpr int kBerichtNichtGezeigtText = 55160;
// The reconnect buttons 4321..4324 of ports 1..4.
constexpr int kVerbindenKnopf = 4320;
// The device of a COM port: the marker of a stored device that is not there now, and the word
// when a device is chosen for a port whose device is missing.
constexpr int kFehltText = 55162;
constexpr int kPortFehltText = 55163;
constexpr int kGeraetTippText = 55164;

// The id of a port's device list: port 1 gives 4311, port 5 gives 4315.
int Combo(int port)
{
    return 4310 + port;
}

// The labels of the two file interfaces.
constexpr int kDateiText[] = {55185, 55186};  // text ids

String_class Text(int id)
{
    String_class text;
    text.LoadText(id);
    return text;
}

// The port as the page names it: COM1..COM4, then the file interfaces' labels.
String_class PortBezeichnung(int port)
{
    // The bounds keep the index inside the two labels: port 5 takes entry 0, port 6 entry 1.
    if (port >= 5 && port <= 6)
        return Text(kDateiText[port - 5]);
    return "COM" + std::to_string(port);
}

// Does nothing when there is no main window, so the page also works in a sheet opened without one.
void UpdateToolbar()
{
    if (ProgrammFenster_klasse* fenster = ProgrammFenster_klasse::Hauptfenster())
        fenster->UpdateToolbar();
}
}  // namespace

// The form object may be local: setupUi makes the controls children of the page, and they are
// looked up by id from then on.
OptionenPerimeterDialog_klasse::OptionenPerimeterDialog_klasse(OptionenDialog_class* blatt)
    : OptionenSeite_class(blatt, kHilfeKontext, kTitelText)
{
    Ui::PerimeterPage form;
    form.setupUi(this);
    // The texts before the sheet opens: the sheet takes the size the longest of them needs.
    ApplyFormTexts(this);
    // The names are built once, in the order of the codes: list 0 serves ports 1 to 4, list 1
    // ports 5 and 6, list 2 the last port.
    for (int code : kSerielleGeraete)
        listen_[0].push_back(String_class::DeviceDisplayName(code));
    for (int code : kDateiGeraete)
        listen_[1].push_back(String_class::DeviceDisplayName(code));
    for (int code : kPerimeterSoftware)
        listen_[2].push_back(String_class::DeviceDisplayName(code));
}

// Any kind outside 0 to 2 gives the serial list, so the index is in range for every argument.
const std::vector<String_class>& OptionenPerimeterDialog_klasse::Geraeteliste(int art) const
{
    return listen_[art < 0 || art > 2 ? 0 : art];
}

// Null when the shell has set no hooks or these have no receiver services; callers must test the
// result before binding.
EmpfaengerZugang_class* OptionenPerimeterDialog_klasse::Empfaenger() const
{
    ShellHooks_class* hooks = ShellHooks();
    return hooks ? hooks->EmpfaengerDienste() : nullptr;
}

// Looks up the path now assigned to the port on each call, so a new assignment counts at once. It
// tells only that the path exists, not that the device can be opened.
int OptionenPerimeterDialog_klasse::SeriellerPortVorhanden(int port)
{
    return platform::Exists(platform::SerialDevicePath(port)) ? 1 : 0;
}

// The line lists are created first because KnotenAnzeigen, called by Laden, passes over a port
// that has none. Laden comes last, when all controls and handlers are in place.
void OptionenPerimeterDialog_klasse::Initialisieren()
{
    for (int port = 1; port <= 4; ++port) {
        KnotenwahlAnlegen(port);
        TippSetzen(Combo(port), 4311);             // text id
        TippSetzen(kVerbindenKnopf + port, 4321);  // text id
    }
    // For these controls the control id and the id of the tip text are the same number.
    for (int id : {4315, 4316, 4317, 4330, 4328, 4327, 4336, 4337})  // text ids
        TippSetzen(id, id);
    for (int port = 1; port <= kPorts; ++port) {
        auto* combo = Element<QComboBox>(Combo(port));
        // The signal comes only from a choice by the user, not from setCurrentIndex, but also when
        // the same entry is picked again. PortGeaendert is therefore told to bind only on a
        // change.
        connect(combo, &QComboBox::activated, this, [this, port, combo](int index) {
            if (laedt_ || index < 0)
                return;
            // Stored before binding, because a failed binding puts the name for no device in its
            // place.
            namen_[port - 1] = TextOfWindow(combo->itemText(index));
            // The last port is not bound to a line; its choice just waits in namen_ for Speichern.
            if (port == kPorts) {
                SetModified();
                return;
            }
            if (PortGeaendert(static_cast<int16_t>(port), namen_[port - 1], 1) == 1)
                SetModified();
        });
    }
    for (int port = 1; port <= 4; ++port)
        connect(Element<QPushButton>(kVerbindenKnopf + port), &QPushButton::clicked, this, [this, port] {
            if (!SeriellerPortVorhanden(port)) {
                PortFehltMelden(port);
                return;
            }
            // Binds the chosen device again even though its type is the same, which is the purpose
            // of the button. The page is marked modified only if the type differed and the binding
            // succeeded.
            if (PortGeaendert(static_cast<int16_t>(port), namen_[port - 1], 0) == 1)
                SetModified();
        });
    connect(Element<QCheckBox>(4328), &QCheckBox::clicked, this, [this] {
        // The flag must be set before the next calls, since both read it: the empty text then
        // brings back the remembered folder, or the exchange folder when the box is off.
        eigenerOrdner_ = Markiert(4328) ? 1 : 0;
        EigenesVerzeichnisAnzeigen(String_class());
        EigenesVerzeichnisPruefen(0);
        SetModified();
    });
    connect(Element<QCheckBox>(4301), &QCheckBox::clicked, this, [this] {
        SetModified();
        // Control 4302 is usable only while 4301 is ticked; greying it leaves its own tick as it
        // was.
        Freigeben(4302, Markiert(4301));
    });
    for (int id : {4330, 4302, 4336, 4337})
        connect(Element<QCheckBox>(id), &QCheckBox::clicked, this, [this] { SetModified(); });
    auto* ordner = Element<QLineEdit>(4327);
    connect(ordner, &QLineEdit::textEdited, this, [this] { SetModified(); });
    // Comes when the user presses Enter or leaves the field, so a bad folder is reported once the
    // entry is complete and not at each key.
    connect(ordner, &QLineEdit::editingFinished, this, [this] {
        if (laedt_)
            return;
        EigenesVerzeichnisPruefen(1);
        SetModified();
    });
    Laden();
}

// Selects in each list the first entry that begins with the name in namen_, ignoring case. An
// empty name or one without a match shows entry 0. namen_ itself stays unchanged, and it is what
// Speichern writes, not the visible entry.
void OptionenPerimeterDialog_klasse::AuswahlAnzeigen()
{
    for (int port = 1; port <= kPorts; ++port) {
        auto* combo = Element<QComboBox>(Combo(port));
        const QString name = WindowText(namen_[port - 1]);
        int index = 0;
        for (int i = 0; i < combo->count(); ++i)
            if (combo->itemText(i).startsWith(name, Qt::CaseInsensitive)) {
                index = i;
                break;
            }
        combo->setCurrentIndex(index);
    }
}

void OptionenPerimeterDialog_klasse::Laden()
{
    // Stays set until the end, so that filling and greying the controls neither binds a port nor
    // marks the page modified.
    laedt_ = true;
    Optionen_klasse& optionen = Optionen();
    optionen.Einlesen();
    if (ProgrammFenster_klasse* fenster = ProgrammFenster_klasse::Hauptfenster())
        fenster->ToolbarZustandAktualisieren();
    // Kept so that Speichern asks its question only when the box goes from off to on.
    benutzerspezifischGeladen_ = optionen.Daten.UserSpecific();
    // Cleared before the ports are bound below, because a failure there sets it again.
    portsGeaendert_ = 0;
    if (EmpfaengerZugang_class* empfaenger = Empfaenger()) {
        // The ports belong to the running agent program, so the six lists that bind are greyed.
        // The last port's list stays usable, as choosing there binds nothing.
        if (empfaenger->AgentAktiv()) {
            MessageDialog_class::Information(kAgentAktivText, "", 0, "", 0, 0);
            for (int port = 1; port <= 6; ++port)
                Freigeben(Combo(port), false);
        } else if (!optionen.Daten.AgentUsed()) {
            // With the agent program set to receive, its ports are left to it.
            optionen.FelderAendern([](OptionsRecord& d) { d.SetReceiverActivation(1); });
            // Runs without removing anything: a device that fails to bind keeps its place in the
            // settings, and portsGeaendert_ makes Cancel try again.
            AllePortsVerbinden(0);
        }
    }
    const OptionsRecord& d = optionen.Daten;
    for (int port = 1; port <= kPorts; ++port) {
        namen_[port - 1] = String_class::DeviceDisplayName(d.ConfiguredDevice(port));
        if (port <= 4 && !SeriellerPortVorhanden(port))
            Freigeben(Combo(port), false);
    }
    // Must follow the greying of the device lists, because each line list takes its own state from
    // them.
    KnotenAnzeigen();
    for (int port = 1; port <= kPorts; ++port) {
        auto* combo = Element<QComboBox>(Combo(port));
        // Emptied first, so that loading again does not append the names a second time.
        combo->clear();
        for (const String_class& name : listen_[port <= 4 ? 0 : (port <= 6 ? 1 : 2)])
            combo->addItem(WindowText(name));
    }
    AuswahlAnzeigen();
    eigenerOrdner_ = d.UseSpecialFolder() ? 1 : 0;
    // Forgets the folder of an earlier load; otherwise a blank stored folder would show the old
    // one.
    letzterOrdner_.clear();
    EigenesVerzeichnisAnzeigen(d.SpecialFolder());
    // A folder cut when it was stored is another folder: reported, and switched off below.
    if (d.UseSpecialFolder() && d.SpecialFolderCut())
        OrdnerAbgeschnittenMelden(d.SpecialFolder(), kOrdnerFeld, kOrdnerFeldText);
    // An unusable folder is switched off on the page and in the record in memory. Its path stays
    // in the greyed field and in letzterOrdner_, so ticking 4328 again brings it back.
    if (d.UseSpecialFolder() && !EigenesVerzeichnisPruefen(0)) {
        eigenerOrdner_ = 0;
        Element<QLineEdit>(4327)->setEnabled(false);
        optionen.Daten.SetUseSpecialFolder(0);
    }
    int benutzerspezifisch = optionen.Daten.UserSpecific();
    // This setting cannot be taken back, so the box is ticked whatever the record says, and
    // greyed.
    if (optionen.IstBenutzerspezifisch()) {
        benutzerspezifisch = 1;
        Freigeben(4330, false);
    }
    Markieren(4330, benutzerspezifisch != 0);
    Markieren(4328, eigenerOrdner_ != 0);
    const String_class benutzer = System_klasse::BenutzerName();
    if (!benutzer.IsBlank())
        Element<QLineEdit>(4334)->setText(WindowText(Text(kBenutzerWortText) + "  " + benutzer));
    Markieren(4302, d.AgentAutostart() != 0);
    Markieren(4301, d.AgentUsed() != 0);
    Freigeben(4302, d.AgentUsed() != 0);
    Markieren(4336, d.GdtPatientIdWritten() != 0);
    Markieren(4337, d.GdtPatientIdUnpadded() != 0);
    laedt_ = false;
}

// Checks only that the folder fits its field; whether it can be written to is tested in Speichern.
// Example: the user types a path that is too long and clicks OK. Leaving the field already warns
// and keeps the text in zuLangGemeldet_, so the same text is refused here without a second
// warning. Clearing the mark makes the next OK warn again.
bool OptionenPerimeterDialog_klasse::EingabenPruefen()
{
    if (!eigenerOrdner_)
        return true;
    const String_class ordner = EigenesVerzeichnisLesen();
    const bool gemeldet = ordner == zuLangGemeldet_;
    zuLangGemeldet_.clear();
    return OrdnerPasst(ordner, kOrdnerFeld, kOrdnerFeldText, gemeldet ? 0 : 1);
}

// Adds the list of serial lines beside the port's label. A second call for the same port does
// nothing, because the list is found by its object name, such as portNode1.
void OptionenPerimeterDialog_klasse::KnotenwahlAnlegen(int port)
{
    auto* label = findChild<QLabel*>(QStringLiteral("label%1").arg(Combo(port)));
    if (!label || Knotenwahl(port))
        return;
    // The label and the device's list share the label's place: in the page's layout where
    // the label stands in one, else at the label's place.
    QWidget* eltern = label->parentWidget();
    auto* zeile = new QWidget(eltern);
    // replaceWidget hands back the label's old layout item, which the caller must delete; the
    // label itself lives on. Null means that no layout held the label, and the new row then takes
    // its geometry, which has to be read before the label moves into the row.
    QLayoutItem* alt = eltern && eltern->layout() ? eltern->layout()->replaceWidget(label, zeile) : nullptr;
    if (alt)
        delete alt;
    else
        zeile->setGeometry(label->geometry());
    auto* reihe = new QHBoxLayout(zeile);
    reihe->setContentsMargins(0, 0, 0, 0);
    reihe->setSpacing(4);
    label->setText(QStringLiteral("COM%1").arg(port));
    reihe->addWidget(label);
    auto* knoten = new QComboBox(zeile);
    knoten->setObjectName(QStringLiteral("portNode%1").arg(port));
    // The closed list asks for room for about six characters however long the paths are, which
    // keeps the page narrow; the opened list gets its own minimum width so that they can be read.
    knoten->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    knoten->setMinimumContentsLength(6);
    knoten->view()->setMinimumWidth(360);
    knoten->setToolTip(WindowText(Text(kGeraetTippText)));
    reihe->addWidget(knoten, 1);
    // A child created after its parent became visible stays hidden until it is shown.
    zeile->show();
    connect(knoten, &QComboBox::activated, this, [this, port, knoten](int index) {
        if (laedt_ || index < 0)
            return;
        // The path comes from the entry's data, since the text is only a label and may carry a
        // short name or the missing mark.
        KnotenGewaehlt(port, TextOfWindow(knoten->itemData(index).toString()));
    });
}

QComboBox* OptionenPerimeterDialog_klasse::Knotenwahl(int port) const
{
    return findChild<QComboBox*>(QStringLiteral("portNode%1").arg(port));
}

// Fills the lists from the lines found now and selects the one assigned to each port. An assigned
// line that was not found is added at the top, so the list never shows another line as the stored
// one.
void OptionenPerimeterDialog_klasse::KnotenAnzeigen()
{
    const std::vector<platform::SerialPortNode> gefunden = platform::FindSerialPorts();
    for (int port = 1; port <= 4; ++port) {
        QComboBox* knoten = Knotenwahl(port);
        if (!knoten)
            continue;
        const std::string gewaehlt = platform::SerialDevicePath(port);
        knoten->clear();
        int index = -1;
        for (const platform::SerialPortNode& g : gefunden) {
            String_class text = g.node;
            if (g.stablePath != g.devicePath)
                text += "  " + platform::SerialPortShortName(g.stablePath);
            knoten->addItem(WindowText(text), platform::QtPath(g.stablePath));
            knoten->setItemData(knoten->count() - 1, platform::QtPath(g.stablePath), Qt::ToolTipRole);
            // The assignment may hold either form of the path, so both are compared. Choosing an
            // entry passes on the stable one.
            if (g.stablePath == gewaehlt || g.devicePath == gewaehlt)
                index = knoten->count() - 1;
        }
        if (index < 0) {
            // The stored device is not there (an adapter pulled out): shown, and marked so. The
            // mark goes first, where the closed list shows it also when a long name is cut.
            knoten->insertItem(
                0, WindowText("(" + Text(kFehltText) + ")  " + platform::SerialPortShortName(gewaehlt)),
                platform::QtPath(gewaehlt));
            knoten->setItemData(0, platform::QtPath(gewaehlt), Qt::ToolTipRole);
            knoten->setItemData(0, QApplication::palette().color(QPalette::Disabled, QPalette::Text),
                                Qt::ForegroundRole);
            index = 0;
        }
        knoten->setCurrentIndex(index);
        // With the line missing, the device list is grey but this one stays usable; otherwise no
        // other line could be chosen for the port. When the line is there, both lists share the
        // same state.
        knoten->setEnabled(Element<QComboBox>(Combo(port))->isEnabled() || !SeriellerPortVorhanden(port));
    }
}

void OptionenPerimeterDialog_klasse::KnotenGewaehlt(int port, const String_class& pfad)
{
    // Picking the line already assigned changes nothing and does not bind again.
    if (pfad.empty() || pfad == platform::SerialDevicePath(port))
        return;
    // Refused, the list shows again what is stored.
    const bool erlaubt = BindenErlaubt() != nullptr;
    if (erlaubt)
        platform::AssignSerialDevice(port, pfad);
    // Asked after the assignment, so it tells whether the new line exists. The device list must
    // have its new state before KnotenAnzeigen copies it.
    const bool da = SeriellerPortVorhanden(port) != 0;
    if (erlaubt)
        Freigeben(Combo(port), da);
    laedt_ = true;
    KnotenAnzeigen();
    laedt_ = false;
    if (!erlaubt)
        return;
    if (!da) {
        PortFehltMelden(port);
        return;
    }
    // The port's device binds again on the new line.
    if (PortGeaendert(static_cast<int16_t>(port), namen_[port - 1], 0) == 1)
        SetModified();
}

void OptionenPerimeterDialog_klasse::PortFehltMelden(int port)
{
    MessageDialog_class::Warning(kPortFehltText,
                                 "\n\nCOM" + std::to_string(port) + ":  " + platform::SerialDevicePath(port),
                                 0, "", 0, 0);
}

// Returns the services when ports may be bound, else null. The user gets a message only when the
// agent program is the reason; without services it is silent.
EmpfaengerZugang_class* OptionenPerimeterDialog_klasse::BindenErlaubt() const
{
    EmpfaengerZugang_class* empfaenger = Empfaenger();
    if (empfaenger && empfaenger->AgentAktiv()) {
        MessageDialog_class::Information(kNichtErlaubtText, "", 0, "", 0, 0);
        return nullptr;
    }
    return empfaenger;
}

// Binds one port at once. The result is 1 only when the type differed and the binding succeeded;
// it is 0 when binding is refused, the line is missing, nothing changed or the binding failed.
// With nurBeiAenderung 0 an unchanged type is bound again, but still gives 0.
int OptionenPerimeterDialog_klasse::PortGeaendert(int16_t port, const String_class& name, int nurBeiAenderung)
{
    EmpfaengerZugang_class* empfaenger = BindenErlaubt();
    if (!empfaenger)
        return 0;
    if (port >= 1 && port <= 4 && !SeriellerPortVorhanden(port))
        return 0;
    const int typ = name.DeviceTypeFromText();
    const bool geaendert = empfaenger->GeraeteTyp(port) != typ;
    // Set before the attempt, so that Cancel restores the stored bindings after a failed one too.
    if (geaendert)
        portsGeaendert_ = 1;
    if (!geaendert && nurBeiAenderung)
        return 0;
    const int ok = empfaenger->PortVerbinden(port, typ, 1);
    // The page shows the port without a device, and the list follows namen_.
    if (!ok) {
        namen_[port - 1] = String_class::DeviceDisplayName(OptionsRecord::kNoDevice);
        AuswahlAnzeigen();
    }
    UpdateToolbar();
    return ok && geaendert ? 1 : 0;
}

// Binds ports 1 to 6 as the options record says, not as namen_ does. The result is 1 when at least
// one port failed, and 0 also when binding was refused. With meldungen set, failed ports are
// collected in ausgetragen_, which the caller must clear beforehand and then write to the
// settings.
int OptionenPerimeterDialog_klasse::AllePortsVerbinden(int meldungen)
{
    EmpfaengerZugang_class* empfaenger = BindenErlaubt();
    if (!empfaenger)
        return 0;
    int fehler = 0;
    Optionen_klasse& optionen = Optionen();
    for (int port = 1; port <= 6; ++port) {
        const int typ = optionen.Daten.ConfiguredDevice(port);
        if (!empfaenger->PortVerbinden(static_cast<int16_t>(port), typ, 0)) {
            // A device that is not plugged in keeps its place in the settings: the manager has
            // said that it is missing, and it binds again once it is back.
            if (meldungen && port <= 4 && !SeriellerPortVorhanden(port)) {
                fehler = 1;
                UpdateToolbar();
                continue;
            }
            if (meldungen) {
                // A port that had no device loses nothing, so there is nothing to tell the user.
                if (typ != OptionsRecord::kNoDevice)
                    MessageDialog_class::Information(
                        kAusgetragenText,
                        "\n\n" + PortBezeichnung(port) + ":  " + String_class::DeviceDisplayName(typ), 0, "",
                        0, 0);
                // Changes the record in memory only; the callers repeat it through FelderAendern
                // for the ports in ausgetragen_.
                optionen.Daten.SetConfiguredDevice(port, OptionsRecord::kNoDevice);
                ausgetragen_.push_back(port);
            } else {
                // The silent run leaves the settings alone and only arranges that Cancel binds
                // again.
                portsGeaendert_ = 1;
            }
            fehler = 1;
        }
        UpdateToolbar();
    }
    return fehler;
}

void OptionenPerimeterDialog_klasse::Abbrechen()
{
    // Without a changed or failed binding the ports already match the stored settings.
    if (!portsGeaendert_)
        return;
    // The stored configuration, not what the open sheet chose.
    Optionen().Einlesen();
    ausgetragen_.clear();
    // The result is also 1 when a serial line is merely missing. ausgetragen_ can then be empty,
    // and no device is removed.
    if (AllePortsVerbinden(1))
        Optionen().FelderAendern([this](OptionsRecord& d) {
            for (int port : ausgetragen_)
                d.SetConfiguredDevice(port, OptionsRecord::kNoDevice);
        });
}

void OptionenPerimeterDialog_klasse::Speichern()
{
    if (!Blatt())
        return;
    // Each override needs its restore further down, so a return added in between would leave the
    // wait cursor on.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Optionen_klasse& optionen = Optionen();
    // User-specific options are permanent: they are asked for once.
    int benutzerspezifisch = Markiert(4330) ? 1 : 0;
    if (benutzerspezifisch && !benutzerspezifischGeladen_ && !optionen.IstBenutzerspezifisch()) {
        if (MessageDialog_class::Question(kBenutzerFrageText, "", 0, 0, 0, "") == kDialogYes) {
            optionen.BenutzerspezifischSetzen();
            Freigeben(4330, false);
        } else {
            // A refusal concerns only this box; the other settings are still saved.
            Markieren(4330, false);
            benutzerspezifisch = 0;
        }
    }
    // Also 0 when no own folder is used. The field then shows the exchange folder, which must not
    // replace the stored one, so the folder is written only when this is 1.
    const bool ordnerOk = EigenesVerzeichnisPruefen(1) != 0;
    const String_class ordner = EigenesVerzeichnisLesen();
    if (!ordnerOk) {
        // Falls back to the folder stored before. If an own folder is wanted but this one fails
        // too, the option is switched off.
        EigenesVerzeichnisAnzeigen(optionen.Daten.SpecialFolder());
        if (eigenerOrdner_ && !EigenesVerzeichnisPruefen(0)) {
            eigenerOrdner_ = 0;
            Markieren(4328, false);
            EigenesVerzeichnisAnzeigen(String_class());
        }
    }
    Element<QLineEdit>(4327)->setEnabled(eigenerOrdner_ != 0);
    // Sets only the fields of this page, so those of the other pages keep their values.
    optionen.FelderAendern([&](OptionsRecord& d) {
        d.SetUserSpecific(static_cast<uint8_t>(benutzerspezifisch || optionen.IstBenutzerspezifisch()));
        d.SetGdtPatientIdWritten(Markiert(4336) ? 1 : 0);
        d.SetGdtPatientIdUnpadded(Markiert(4337) ? 1 : 0);
        d.SetAgentAutostart(Markiert(4302) ? 1 : 0);
        d.SetAgentUsed(Markiert(4301) ? 1 : 0);
        if (ordnerOk)
            d.SetSpecialFolder(ordner);
        d.SetUseSpecialFolder(static_cast<uint8_t>(eigenerOrdner_));
        for (int port = 1; port <= kPorts; ++port)
            d.SetConfiguredDevice(port, namen_[port - 1].DeviceTypeFromText());
    });
    EmpfaengerZugang_class* empfaenger = Empfaenger();
    ausgetragen_.clear();
    // Comes after the record is written, because the binding reads it. The devices that fail are
    // then taken out of the settings in a second write.
    if (empfaenger && !empfaenger->AgentAktiv() && AllePortsVerbinden(1))
        optionen.FelderAendern([this](OptionsRecord& d) {
            for (int port : ausgetragen_)
                d.SetConfiguredDevice(port, OptionsRecord::kNoDevice);
        });
    for (int port : ausgetragen_) {
        namen_[port - 1] = String_class::DeviceDisplayName(OptionsRecord::kNoDevice);
        AuswahlAnzeigen();
    }
    // What is bound now matches what is saved, so a Cancel after Apply has nothing to undo.
    portsGeaendert_ = 0;
    QApplication::restoreOverrideCursor();
    if (empfaenger && empfaenger->ModuleGeladen()) {
        const String_class text = optionen.Daten.UserSpecific()
                                      ? Text(kBindungBenutzerText) + "\n\n" + Text(kBenutzerWortText) + "  " +
                                            System_klasse::BenutzerName()
                                      : Text(kBindungRechnerText) + "\n\n" + Text(kComputerWortText) + "  " +
                                            System_klasse::Computername();
        if (MessageDialog_class::Question(0, text + "\n\n\n\n" + Text(kBerichtFrageText), 0, 0, 0, "") ==
            kDialogYes) {
            optionen.EinstellungsberichtSchreiben();
            if (!optionen.EinstellungsberichtOeffnen())
                MessageDialog_class::Warning(
                    kBerichtNichtGezeigtText,
                    "\n\n" + System_klasse::ExchangeVerzeichnis() + kEinstellungsberichtDatei, 0, "", 0, 0);
        }
    }
    SetModified(false);
    if (ProgrammFenster_klasse* fenster = ProgrammFenster_klasse::Hauptfenster())
        fenster->BedienungAktualisieren();
}

// Shows the given folder, or the last one given when the text is blank. With the own folder off,
// the exchange folder is shown greyed, while letzterOrdner_ keeps the own one for the next time
// the box is ticked.
void OptionenPerimeterDialog_klasse::EigenesVerzeichnisAnzeigen(String_class text)
{
    text.Trim();
    if (text.IsBlank())
        text = letzterOrdner_;
    else
        letzterOrdner_ = text;
    if (!eigenerOrdner_)
        text = System_klasse::ExchangeVerzeichnis();
    auto* edit = Element<QLineEdit>(4327);
    edit->setText(WindowText(text));
    edit->setEnabled(eigenerOrdner_ != 0);
}

String_class OptionenPerimeterDialog_klasse::EigenesVerzeichnisLesen()
{
    auto* edit = Element<QLineEdit>(4327);
    String_class text(TextOfWindow(edit->text()));
    text.Trim();
    // Written back so that the field shows exactly the text that is checked and saved. setText
    // does not send textEdited, so this does not mark the page modified.
    edit->setText(WindowText(text));
    return text;
}

// Gives 0 when no own folder is used, when the path is too long for its field or when the folder
// cannot be written to. The length is tested first, so an overlong path is never tried on the
// disk.
int OptionenPerimeterDialog_klasse::EigenesVerzeichnisPruefen(int meldung)
{
    if (!eigenerOrdner_)
        return 0;
    const String_class ordner = EigenesVerzeichnisLesen();
    if (!OrdnerPasst(ordner, kOrdnerFeld, kOrdnerFeldText, meldung)) {
        // Noted only when the user has really been warned, since EingabenPruefen leaves out its
        // own warning for this text.
        if (meldung)
            zuLangGemeldet_ = ordner;
        return 0;
    }
    const int ok = System_klasse::VerzeichnisBeschreibbar(ordner);
    if (!ok && meldung)
        MessageDialog_class::Warning(kOrdnerFehlerText, "\n\n>>     " + ordner + "     <<", 0, "", 0, 0);
    return ok;
}
