#pragma once

// Importing a weather project file as a new project (reading and checking the file included)
// against a raw bulk insert of the same rows in one transaction, through the same libsqlite3,
// into copies of the same weather database. Shared by bench_projectfile and bench_weather.

#include <vector>

struct TImportFigures
{
    int days = 0;
    int projects = 0;
    std::vector<double> importMs; // the program's import, per run
    std::vector<double> readMs; // its reading and checking of the file
    std::vector<double> rawMs; // the raw insert of the same rows

    static double median(std::vector<double> values);
    static double best(const std::vector<double> &values);
};

// A file of `days` records into a database of `projects` projects of as many records each,
// `runs` times; both databases are made from the schema file TVN_SCHEMA_SQL. Ends the process
// with a message naming `program` when an import goes wrong.
TImportFigures MeasureProjectFileImport(const char *program, int days, int projects, int runs);
