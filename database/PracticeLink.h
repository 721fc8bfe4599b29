#pragma once
// What a product database asks of the program's practice-software link while it opens: whether
// it is the linked patient's database, and to be bound to that patient. The application's link
// registers itself while it exists. GUI thread only.
class Datenbank_klasse;

class PraxisLink_klasse {
public:
    virtual ~PraxisLink_klasse() = default;
    // 1 when the database is the linked patient's database.
    virtual int IstLinkDatenbank(Datenbank_klasse* datenbank) = 0;
    // Binds the database to the linked patient; 1.
    virtual int LinkmodusPatientSetzen(Datenbank_klasse* datenbank) = 0;

    // The link of the program; null without one.
    static PraxisLink_klasse*& Aktiv()
    {
        static PraxisLink_klasse* aktiv = nullptr;
        return aktiv;
    }
};
