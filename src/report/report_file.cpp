// The problem report file beside the document and the blocks written to it.
#include "report/report_file.h"

ContextWords context_words;

void prepare_report_name() {}
const char* report_file_name() { return ""; }
void reset_printer_header() {}
bool open_report_file() { return false; }
bool write_report(const char*) { return false; }
void close_report_file() {}
bool print_report(const char*) { return false; }
void finish_printing() {}
void read_context() { context_words.count = 0; }
bool write_problem_block(ReportDestination, const char*, const char*, const char*) { return false; }
void write_problem_line(const char*, const char*, const char*) {}
