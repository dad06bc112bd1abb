#pragma once
// What the benchmark runs in its own child processes, each measured as a whole process.

namespace bench {

/// query FILE: every column of every row as text through the spreadsheet query.
int queryMode(const char* file);
/// convert-call FILE DB: the screen module opened as the host opens it, GeraArq_Cot on
/// the workbook; prints the seconds of the call.
int convertCallMode(int argc, char** argv, const char* file, const char* database);

}  // namespace bench
