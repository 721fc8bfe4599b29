#pragma once
// The "gftemp" file: one raw exam block of exactly 15328 bytes, nothing before or after it
// (record 0 of a record file with record length 15328 and no header). A receiver writes one
// into the exchange folder under the exam's report name; the import and the agent read them.
//
// Writing never shows a half-written exam under its name: the block goes into "<name>.part"
// first and is renamed to the name when it is complete. When another user of the shared folder
// swapped the part file for a link meanwhile, the block is written again as a file without a name
// (O_TMPFILE, where the file system has such files), which nothing in the folder reaches, and
// given the name when it is complete. The part file
// is made new and written through its descriptor only, and renamed only as the file written: another user of
// the shared exchange folder who puts a link at either name gets nothing written through it. When the name is
// taken already, the exam gets the first free name of "<stem>_2<.ext>", "<stem>_3<.ext>" ...
// (the existing file is never replaced). The writer claims the part file while it writes it
// (platform/FileClaim.h); a part file a killed writer left is removed by the start-up clean-up
// (VerwaisteTeileEntfernen). The device file of such an exam is still there, so nothing is lost.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/File.h"
#include "core/StringClass.h"
#include "visualfield/RawBlock.h"
#include "visualfield/RawExam.h"

class GfRohdatFile_klasse : public File_klasse {
public:
    // Result of Schreiben when the finished file could not be given its name.
    static constexpr int kUmbenennenFehlgeschlagen = -4;
    // Part of the name of an exam file that may have been delivered before (its writer stopped
    // before it knew): the import looks its exam up before filing it.
    static constexpr const char* kWiederMarke = ".recovered";
    // Part of the name of an exam file whose device file waits for its backup copy (the backup
    // folder could not be written): the device file brings the exam to the month's backup
    // database too once the folder can be written, so the import keeps no copy of its own for it.
    static constexpr const char* kSicherungFolgtMarke = ".backup-later";

    GfRohdatFile_klasse() = default;
    ~GfRohdatFile_klasse() override;  // closes the file

    // Opens the named file ("r+b", falling back to read-only) with record length 15328; 0 on
    // success.
    int ZumLesenOeffnen(const String_class& name);

    // Writes the exam as the file `name` (through "<name>.part", see above). The exam is
    // flattened for the write and left structured. 0 on success; -1 when the object holds no
    // exam (nothing is created); -3 when the part file cannot be made, -2 when the block
    // cannot be written (the part file is deleted); kUmbenennenFehlgeschlagen when no free name could be
    // given to it (deleted too). `geschriebenerName`, when given, receives the name the file got.
    int Schreiben(GFRohdaten_klasse& exam, const String_class& name,
                  String_class* geschriebenerName = nullptr);
    // Reads the exam of the file into the object, which is then structured and holds nothing
    // of what it held before. 0 on success; a file that cannot be opened, is not exactly 15328
    // bytes long or cannot be read gives a non-zero result and leaves the object as it was;
    // -1 also when the object cannot take the block. The block's content is not checked.
    int Lesen(GFRohdaten_klasse& exam, const String_class& name);

    // Removes the part files of exam files ("*.gftemp.part") in `ordner` that a killed writer
    // left: unclaimed and last written a minute or more ago (platform/StaleFiles.h). A part file
    // a living writer is still writing stays. Returns the names removed.
    static std::vector<std::string> VerwaisteTeileEntfernen(const std::string& ordner);

private:
    std::array<uint8_t, rohblock::kGroesse> puffer_{};
};
