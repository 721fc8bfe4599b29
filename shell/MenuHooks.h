#pragma once
// The menu commands whose work lives with other parts of the program: the menu handlers
// (shell/Menu.h) check the active window and then call these.
class String_class;
class VelmorinDatenbank_klasse;

// The CSV export of the database: the export file dialog with the proposed name; on OK the
// chosen file is created (or emptied) and the export written, the file closed in every case. A
// database that cannot be read now is not exported (no dialog, no file), and an export that could
// not be finished (an exam that could not be read, a failed write) leaves no file that would look
// like the whole list: the user is told either way.
void CsvExportAusfuehren(VelmorinDatenbank_klasse& datenbank, const String_class& vorschlag);
