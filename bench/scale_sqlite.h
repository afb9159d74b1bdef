#pragma once

// The anchor of the writer cells: SQLite in WAL mode with synchronous=FULL,
// one small insert per transaction, so that every call is durable when it
// returns, as every library edit is.

#include <string>

#include "scale_workers.h"

namespace zevxmlul::bench::scale {

// Creates the database at path (WAL mode, one table of small rows), empty;
// throws std::runtime_error when SQLite fails.
void CreateSqliteDatabase(const std::string& path);

// Workers that each open their own connection to the database at path and
// insert one row per call, each insert its own transaction.
MakeWorker SqliteInserters(const std::string& path);

}  // namespace zevxmlul::bench::scale
