#pragma once
// What the benchmark runs in its own child processes, each measured as a whole process.

namespace bench {

/// query FILE: every column of every row as text through the spreadsheet query.
int queryMode(const char* file);
/// baseline FILE DB: the reader alone plus the conversion's two look-ups per product row
/// as bare prepared SQLite statements; prints the seconds of that work.
int baselineMode(const char* file, const char* database);
/// convert-call FILE DB: the screen module opened as the host opens it, GeraArq_Cot on
/// the workbook; prints the seconds of the call.
int convertCallMode(int argc, char** argv, const char* file, const char* database);

}  // namespace bench
