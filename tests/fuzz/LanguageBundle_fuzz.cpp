// Language bundles: the input is the English bundle file. It is checked, loaded and put in use;
// its version record, some texts and a file of it are read; then it is released.
#include <QFile>
#include <cstdint>
#include <string>

#include "tests/fuzz/FuzzEnv.h"
#include "ui/BundleFile.h"
#include "ui/LanguageTexts.h"
#include "ui/ResourceManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzenv::Next();
    IsWholeResourceFile(data, size);

    const std::string folder = fuzzenv::WorkFolder();
    fuzzenv::WriteFile(folder + "V_ENGLIS.rcc", data, size);
    ResourceManager_class manager;
    if (manager.LoadLanguageLibrary(9, folder, 0) == 1) {
        manager.ReadVersionInfo(1);
        manager.GetMajorVersion(1);
        manager.GetProductVersion(1);
        manager.GetCompanyName(1);
        std::string text;
        for (int id : {1, 545, 4248, 55007})
            LanguageText(id, text);
        QFile picture(QString::fromStdString(BundleResourcePath("Torvale.dib")));
        if (picture.open(QIODevice::ReadOnly))
            picture.read(1 << 20);
    }
    manager.FreeLanguageLibrary(1);
    return 0;
}
