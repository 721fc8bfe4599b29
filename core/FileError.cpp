/*
 * Fills and resets the failure record and turns its kind into a message id: a failing step calls
 * Setzen, and MeldungsId picks the text id for a stored Art.
 */
#include "core/FileError.h"

FileError_klasse::FileError_klasse() = default;

FileError_klasse::~FileError_klasse() = default;

int FileError_klasse::MeldungsId(int art)
{
    switch (art) {
        case kFileErrorNewFileUnusable:
            return 55010;
        case kFileErrorOpen:
            return 55007;
        case kFileErrorCreate:
            return 55006;
        case kFileErrorRead:
            return 55009;
        case kFileErrorWrite:
            return 55008;
        case kFileErrorSize:
            return 55012;
        case kFileErrorExists:
            return 55011;
        case kFileErrorCopy:
            return 55013;
        case kFileErrorWholeFile:
            return 55005;
        default:
            return 0;
    }
}

void FileError_klasse::Leeren()
{
    Code = 0;
    fehlerflag_ = 0;
    // Only the first byte is cleared; later bytes of an older text stay in the buffer.
    meldung_[0] = '\0';
    Art = 0;
    Systemfehler = 0;
}

// Systemfehler also keeps its earlier value here.
void FileError_klasse::Setzen(int code, int fehlerflag, int art)
{
    Code = code;
    fehlerflag_ = fehlerflag;
    Art = art;
}
