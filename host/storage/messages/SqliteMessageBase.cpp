/*
 * Keeps areas, messages and last-read pointers in one SQLite file, with short-lived copies in
 * memory for readers that walk forward. Operations fetch a prepared statement from a cache, which
 * also opens a deferred base, then bind, step and reset it through a scope guard. Forward finds
 * fill a batch of messages that later finds and reads draw on, and changes made here drop the
 * copies they could make stale. Posting runs inside a transaction, or inside a savepoint when a
 * batch of posts is open. Failures leave their text in error_, which has to be taken before
 * another SQLite call replaces the connection's message.
 */
#include "host/storage/messages/SqliteMessageBase.h"

#include <algorithm>
#include <chrono>
#include <sqlite3.h>

#include "host/storage/messages/MessageText.h"

namespace {

// Cache ages are measured on the steady clock, so setting the system time neither prolongs nor
// ends them.
std::int64_t nowMilliseconds() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Run at each open, so every statement has to be harmless on a base that already has its tables.
// UNIQUE (area, number) also gives SQLite the index for walks in number order and for finding the
// highest number. The sender index narrows the duplicate check before bodies are compared.
constexpr const char *schema = R"(
CREATE TABLE IF NOT EXISTS areas (
  number INTEGER PRIMARY KEY,
  name TEXT NOT NULL,
  kind INTEGER NOT NULL DEFAULT 0,
  read_level INTEGER NOT NULL DEFAULT 0, read_flags INTEGER NOT NULL DEFAULT 0,
  write_level INTEGER NOT NULL DEFAULT 0, write_flags INTEGER NOT NULL DEFAULT 0,
  sysop_level INTEGER NOT NULL DEFAULT 0, sysop_flags INTEGER NOT NULL DEFAULT 0,
  short_name TEXT NOT NULL DEFAULT '', qwk_name TEXT NOT NULL DEFAULT '');
CREATE TABLE IF NOT EXISTS messages (
  area INTEGER NOT NULL, number INTEGER NOT NULL,
  sender TEXT NOT NULL, recipient TEXT NOT NULL, subject TEXT NOT NULL,
  attributes INTEGER NOT NULL DEFAULT 0,
  year INTEGER NOT NULL, month INTEGER NOT NULL, day INTEGER NOT NULL,
  hour INTEGER NOT NULL, minute INTEGER NOT NULL,
  reply_to INTEGER NOT NULL DEFAULT 0, body BLOB NOT NULL,
  UNIQUE (area, number));
CREATE INDEX IF NOT EXISTS messages_by_sender ON messages (area, sender, subject);
CREATE TABLE IF NOT EXISTS last_read (
  area INTEGER NOT NULL, user INTEGER NOT NULL, id INTEGER NOT NULL,
  PRIMARY KEY (area, user));
)";

// The order is fixed by readMessageRow, which reads these columns by position, 0 to 11; change
// both together.
constexpr const char *messageColumns =
    "number, sender, recipient, subject, attributes, year, month, day, hour, minute, reply_to, "
    "body";

// The length comes from SQLite and not from a terminator, so zero bytes inside a text survive.
// SQLite gives a null pointer for a zero-length value, which becomes an empty string here. The
// length is asked for after the blob, since fetching the value may convert it.
std::string columnText(sqlite3_stmt *statement, int column) {
  const void *bytes = sqlite3_column_blob(statement, column);
  int length = sqlite3_column_bytes(statement, column);
  return bytes != nullptr ? std::string(static_cast<const char *>(bytes), length) : std::string();
}

// SQLITE_TRANSIENT makes SQLite copy the bytes, so the string need not outlive the call. An empty
// string still has a non-null data pointer and is bound as empty text, not as NULL, which the NOT
// NULL columns would refuse.
void bindText(sqlite3_stmt *statement, int index, const std::string &text) {
  sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

void readMessageRow(sqlite3_stmt *row, int area, StoredMessage &message) {
  message.area = area;
  message.number = sqlite3_column_int(row, 0);
  // The id has no column of its own: it is the message number, so it is unique within its area and
  // not across areas.
  message.id = message.number;
  message.from = columnText(row, 1);
  message.to = columnText(row, 2);
  message.subject = columnText(row, 3);
  // Read as 64 bits because attributes are unsigned: 0x80000000 is stored as 2147483648, which
  // does not fit a signed 32-bit column read.
  message.attributes = static_cast<std::uint32_t>(sqlite3_column_int64(row, 4));
  message.year = sqlite3_column_int(row, 5);
  message.month = sqlite3_column_int(row, 6);
  message.day = sqlite3_column_int(row, 7);
  message.hour = sqlite3_column_int(row, 8);
  message.minute = sqlite3_column_int(row, 9);
  message.replyTo = sqlite3_column_int(row, 10);
  message.text = columnText(row, 11);
}

// Resets a cached statement when the scope ends, so its read lock goes at once.
class Reset {
public:
  explicit Reset(sqlite3_stmt *statement) : statement_(statement) {}
  ~Reset() {
    if (statement_ != nullptr) {
      sqlite3_reset(statement_);
      // sqlite3_reset keeps the bindings, so they are cleared separately; this also releases
      // SQLite's copies of bound texts and bodies.
      sqlite3_clear_bindings(statement_);
    }
  }

private:
  sqlite3_stmt *statement_;
};

} // namespace

SqliteMessageBase::~SqliteMessageBase() {
  close();
}

void SqliteMessageBase::dropCaches() {
  batch_.clear();
  areaCache_.clear();
}

// Answers a forward find from memory. The batch holds the messages found from batchFrom_ up to its
// last entry, so a number in that range can be answered even where numbers are missing. With a
// batch loaded from 5 that holds 7 and 9, a find from 8 gives 9, while one from 10 is a miss and
// goes to the database. The empty test comes first because back() needs an entry.
bool SqliteMessageBase::fromBatch(int area, std::int32_t from, StoredMessage &message) {
  if (batch_.empty() || batchArea_ != area || from < batchFrom_ || from > batch_.back().number ||
      nowMilliseconds() - batchTime_ > cacheMilliseconds)
    return false;
  // Entries are in ascending number order, as the query delivers them, and the range test above
  // ensures that a match exists.
  auto found = std::lower_bound(
      batch_.begin(), batch_.end(), from,
      [](const StoredMessage &entry, std::int32_t number) { return entry.number < number; });
  message = *found;
  return true;
}

void SqliteMessageBase::close() {
  dropCaches();
  // Statements go before the connection: sqlite3_close refuses to close while prepared statements
  // remain.
  for (auto &entry : statements_)
    sqlite3_finalize(entry.second);
  statements_.clear();
  if (database_ != nullptr)
    sqlite3_close(database_);
  database_ = nullptr;
  deferredPath_.clear();
}

// Adds SQLite's current message to the text, so it must run before another call on the connection.
// It always returns false, which lets callers return its result directly.
bool SqliteMessageBase::fail(const char *what) {
  error_ = std::string(what) + ": " + (database_ != nullptr ? sqlite3_errmsg(database_) : "");
  return false;
}

bool SqliteMessageBase::open(const std::string &path) {
  close();
  // SQLITE_OPEN_NOMUTEX leaves out SQLite's locking of the connection, so two threads must not use
  // this object at the same time.
  if (sqlite3_open_v2(path.c_str(), &database_,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                      nullptr) != SQLITE_OK) {
    // SQLite usually supplies a handle even when opening fails; its message is read first, then
    // close() releases it.
    fail(("cannot open the message base " + path).c_str());
    close();
    return false;
  }
  // Set before the first statement, so that switching to WAL and creating the tables also wait for
  // another process's lock.
  sqlite3_busy_timeout(database_, busyTimeoutMs);
  // In WAL mode, synchronous=NORMAL can lose the latest commits at a power failure but keeps the
  // file consistent. A negative cache_size counts KiB, so -8192 allows about 8 MiB of pages. The
  // schema comes last; a file that is not a database fails within this chain.
  if (!execute("PRAGMA journal_mode=WAL") || !execute("PRAGMA synchronous=NORMAL") ||
      !execute("PRAGMA mmap_size=0") || !execute("PRAGMA cache_size=-8192") || !execute(schema)) {
    std::string why = error_;
    close();
    error_ = "not a usable message base " + path + " (" + why + ")";
    return false;
  }
  return true;
}

void SqliteMessageBase::openOnUse(const std::string &path) {
  // close() clears deferredPath_, so it has to run before the new path is set.
  close();
  deferredPath_ = path;
}

bool SqliteMessageBase::connected() {
  if (database_ == nullptr && !deferredPath_.empty()) {
    std::string path;
    // The path is moved to a local because open() calls close(), which clears deferredPath_;
    // passing the member by reference would leave open() with an empty path. It also means that a
    // failed open is not tried again by later calls.
    path.swap(deferredPath_);
    return open(path); // once: when it fails, error_ says why
  }
  if (database_ == nullptr)
    error_ = "the message base is not open";
  return database_ != nullptr;
}

// Runs one or more statements without results on an open connection. It does not open a deferred
// base, so callers outside open() go through connected() first.
bool SqliteMessageBase::execute(const char *sql) {
  char *message = nullptr;
  if (sqlite3_exec(database_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
    error_ = message != nullptr ? message : "SQLite error";
    sqlite3_free(message);
    return false;
  }
  return true;
}

// The cache is keyed by the address of the SQL text, not its contents. Callers must therefore pass
// a literal or a static string: a temporary's address could be reused for other SQL and return the
// wrong statement. The map owns the statements until close(), and callers only reset them.
sqlite3_stmt *SqliteMessageBase::statement(const char *sql) {
  if (!connected())
    return nullptr;
  auto found = statements_.find(sql);
  if (found != statements_.end())
    return found->second;
  sqlite3_stmt *prepared = nullptr;
  if (sqlite3_prepare_v2(database_, sql, -1, &prepared, nullptr) != SQLITE_OK) {
    fail("cannot prepare a statement");
    return nullptr;
  }
  statements_[sql] = prepared;
  return prepared;
}

// Gives the first column of the first row, or 0 when the query fails or has no row. The area is
// bound only if the SQL has a parameter, so highestArea can pass a dummy 0.
std::int64_t SqliteMessageBase::singleNumber(const char *sql, int area) {
  sqlite3_stmt *query = statement(sql);
  if (query == nullptr)
    return 0;
  Reset reset(query);
  if (sqlite3_bind_parameter_count(query) > 0)
    sqlite3_bind_int(query, 1, area);
  if (sqlite3_step(query) != SQLITE_ROW)
    return 0;
  return sqlite3_column_int64(query, 0);
}

int SqliteMessageBase::highestArea() {
  return static_cast<int>(singleNumber("SELECT COALESCE(MAX(number), 0) FROM areas", 0));
}

namespace {
// readAreaRow reads these by position, 0 to 10, so the order here and there must agree.
constexpr const char *areaColumns = "number, name, kind, read_level, read_flags, write_level, "
                                    "write_flags, sysop_level, sysop_flags, short_name, qwk_name";

MessageArea readAreaRow(sqlite3_stmt *row) {
  MessageArea area;
  area.number = sqlite3_column_int(row, 0);
  area.name = columnText(row, 1);
  area.kind = static_cast<std::uint8_t>(sqlite3_column_int(row, 2));
  area.readAccess = {static_cast<std::uint16_t>(sqlite3_column_int(row, 3)),
                     static_cast<std::uint32_t>(sqlite3_column_int64(row, 4))};
  area.writeAccess = {static_cast<std::uint16_t>(sqlite3_column_int(row, 5)),
                      static_cast<std::uint32_t>(sqlite3_column_int64(row, 6))};
  area.sysopAccess = {static_cast<std::uint16_t>(sqlite3_column_int(row, 7)),
                      static_cast<std::uint32_t>(sqlite3_column_int64(row, 8))};
  area.shortName = columnText(row, 9);
  area.qwkName = columnText(row, 10);
  return area;
}
} // namespace

bool SqliteMessageBase::readArea(int number, MessageArea &area) {
  auto cached = areaCache_.find(number);
  // A fresh copy answers without touching SQLite; an older one is replaced by the query below.
  // Undefined areas are not remembered, so asking for one queries each time.
  if (cached != areaCache_.end() && nowMilliseconds() - cached->second.time <= cacheMilliseconds) {
    area = cached->second.area;
    return true;
  }
  static const std::string sql =
      std::string("SELECT ") + areaColumns + " FROM areas WHERE number = ?1";
  sqlite3_stmt *query = statement(sql.c_str());
  if (query == nullptr)
    return false;
  Reset reset(query);
  sqlite3_bind_int(query, 1, number);
  if (sqlite3_step(query) != SQLITE_ROW) {
    error_ = "area " + std::to_string(number) + " is not defined";
    return false;
  }
  area = readAreaRow(query);
  areaCache_[number] = {area, nowMilliseconds()};
  return true;
}

// Reads the table directly and neither uses nor fills the area cache. The list is in ascending
// number order, and empty when the statement cannot be prepared.
std::vector<MessageArea> SqliteMessageBase::areas() {
  static const std::string sql =
      std::string("SELECT ") + areaColumns + " FROM areas ORDER BY number";
  std::vector<MessageArea> list;
  sqlite3_stmt *query = statement(sql.c_str());
  if (query == nullptr)
    return list;
  Reset reset(query);
  while (sqlite3_step(query) == SQLITE_ROW)
    list.push_back(readAreaRow(query));
  return list;
}

bool SqliteMessageBase::writeArea(const MessageArea &area) {
  dropCaches();
  if (area.number < MessageArea::firstNumber || area.number > MessageArea::lastNumber) {
    error_ = "area numbers run from 1 to 1000";
    return false;
  }
  // One statement inserts or updates, so no other process can add the area between a check and a
  // write. The numbered parameters serve both halves and are bound once.
  sqlite3_stmt *update = statement(
      "INSERT INTO areas (number, name, kind, read_level, read_flags, write_level, write_flags, "
      "sysop_level, sysop_flags, short_name, qwk_name) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, "
      "?9, ?10, ?11) ON CONFLICT (number) DO UPDATE SET name = ?2, kind = ?3, read_level = ?4, "
      "read_flags = ?5, write_level = ?6, write_flags = ?7, sysop_level = ?8, sysop_flags = ?9, "
      "short_name = ?10, qwk_name = ?11");
  if (update == nullptr)
    return false;
  Reset reset(update);
  sqlite3_bind_int(update, 1, area.number);
  bindText(update, 2, area.name);
  sqlite3_bind_int(update, 3, area.kind);
  sqlite3_bind_int(update, 4, area.readAccess.minimumLevel);
  // Flags are unsigned 32-bit values, so they are bound as 64 bits to stay positive in the table.
  sqlite3_bind_int64(update, 5, area.readAccess.flags);
  sqlite3_bind_int(update, 6, area.writeAccess.minimumLevel);
  sqlite3_bind_int64(update, 7, area.writeAccess.flags);
  sqlite3_bind_int(update, 8, area.sysopAccess.minimumLevel);
  sqlite3_bind_int64(update, 9, area.sysopAccess.flags);
  bindText(update, 10, area.shortName);
  bindText(update, 11, area.qwkName);
  if (sqlite3_step(update) != SQLITE_DONE)
    return fail("cannot store the area");
  return true;
}

// MAX over no rows is NULL, which COALESCE turns into 0 for an empty or undefined area.
std::int32_t SqliteMessageBase::highestMessage(int area) {
  return static_cast<std::int32_t>(
      singleNumber("SELECT COALESCE(MAX(number), 0) FROM messages WHERE area = ?1", area));
}

// Counts rows, so the result is below the highest number when numbers are missing.
std::int32_t SqliteMessageBase::messageCount(int area) {
  return static_cast<std::int32_t>(
      singleNumber("SELECT COUNT(*) FROM messages WHERE area = ?1", area));
}

bool SqliteMessageBase::findMessage(int area, std::int32_t from, Direction direction,
                                    StoredMessage &message) {
  // Both texts are static because statement() keys its cache by their addresses.
  static const std::string forward = std::string("SELECT ") + messageColumns +
                                     " FROM messages WHERE area = ?1 AND number >= ?2 "
                                     "ORDER BY number LIMIT ?3";
  static const std::string backward = std::string("SELECT ") + messageColumns +
                                      " FROM messages WHERE area = ?1 AND number <= ?2 "
                                      "ORDER BY number DESC LIMIT 1";
  if (direction == Direction::forward && fromBatch(area, from, message))
    return true;
  sqlite3_stmt *query =
      statement(direction == Direction::forward ? forward.c_str() : backward.c_str());
  if (query == nullptr)
    return false;
  Reset reset(query);
  sqlite3_bind_int(query, 1, area);
  sqlite3_bind_int64(query, 2, from);
  if (direction == Direction::backward) {
    // A backward find reads a single row and leaves the forward batch as it is.
    if (sqlite3_step(query) != SQLITE_ROW)
      return false;
    readMessageRow(query, area, message);
    return true;
  }
  sqlite3_bind_int(query, 3, batchSize);
  // Refilled from the requested number, with up to 256 messages. Rows are read straight into the
  // new last entry, which saves a copy of each body.
  batch_.clear();
  while (sqlite3_step(query) == SQLITE_ROW) {
    batch_.emplace_back();
    readMessageRow(query, area, batch_.back());
  }
  batchArea_ = area;
  batchFrom_ = from;
  batchTime_ = nowMilliseconds();
  // With no rows the batch is empty and this returns false; otherwise the first entry is the
  // answer.
  return fromBatch(area, from, message);
}

bool SqliteMessageBase::readMessage(int area, std::int32_t number, StoredMessage &message) {
  // fromBatch gives the next message when the number is missing: asked for 8 in a batch of 7 and
  // 9, it finds 9. The comparison rejects such a neighbour and lets the exact query decide.
  if (fromBatch(area, number, message) && message.number == number)
    return true;
  static const std::string sql =
      std::string("SELECT ") + messageColumns + " FROM messages WHERE area = ?1 AND number = ?2";
  sqlite3_stmt *query = statement(sql.c_str());
  if (query == nullptr)
    return false;
  Reset reset(query);
  sqlite3_bind_int(query, 1, area);
  sqlite3_bind_int64(query, 2, number);
  if (sqlite3_step(query) != SQLITE_ROW)
    return false;
  readMessageRow(query, area, message);
  return true;
}

bool SqliteMessageBase::beginPosts() {
  if (inPosts_) {
    error_ = "a batch of posts is open already";
    return false;
  }
  if (!connected())
    return false;
  // IMMEDIATE takes the write lock now, waiting up to busyTimeoutMs, so later posts in the batch
  // need not compete for it.
  if (!execute("BEGIN IMMEDIATE")) {
    error_ = "cannot lock the message base: " + error_;
    return false;
  }
  inPosts_ = true;
  return true;
}

bool SqliteMessageBase::endPosts(bool store) {
  if (!inPosts_)
    return false;
  inPosts_ = false;
  // Reads during the batch may have cached posts that are about to be dropped, so the copies go
  // whatever the outcome.
  dropCaches();
  if (store && execute("COMMIT"))
    return true;
  std::string why = error_;
  // A failed COMMIT may leave the transaction open: it goes, with every post of the batch.
  if (sqlite3_get_autocommit(database_) == 0)
    execute("ROLLBACK");
  // Dropping on request also returns false, with "posts dropped" as its text; true means the posts
  // were committed.
  error_ = store ? "cannot store the posts: " + why : "posts dropped";
  return false;
}

std::int32_t SqliteMessageBase::post(int area, StoredMessage &message, Duplicates duplicates) {
  // Posts change no area record: the area cache stays.
  batch_.clear();
  if (!connected())
    return -1;
  // The write lock first: the next number and the insert happen under it. Inside a batch the
  // lock is held already and the post is a savepoint of its own.
  const char *begin = inPosts_ ? "SAVEPOINT post" : "BEGIN IMMEDIATE";
  const char *commit = inPosts_ ? "RELEASE post" : "COMMIT";
  // ROLLBACK TO undoes the post but leaves the savepoint on the stack, so RELEASE has to remove
  // it. The earlier posts of the batch stay in the open transaction.
  const char *rollback = inPosts_ ? "ROLLBACK TO post; RELEASE post" : "ROLLBACK";
  if (!execute(begin)) {
    error_ = "cannot lock the message base: " + error_;
    return -1;
  }
  MessageArea defined;
  if (!readArea(area, defined)) {
    execute(rollback);
    return -1;
  }
  if (duplicates == Duplicates::skip) {
    sqlite3_stmt *same =
        statement("SELECT 1 FROM messages WHERE area = ?1 AND sender = ?2 AND subject = ?3 AND "
                  "recipient = ?4 AND body = ?5 LIMIT 1");
    if (same == nullptr) {
      execute(rollback);
      return -1;
    }
    Reset reset(same);
    // The stored form is compared, so a text with CR LF line ends matches the same text kept with
    // LF.
    std::string body = MessageText::toStored(message.text);
    sqlite3_bind_int(same, 1, area);
    bindText(same, 2, message.from);
    bindText(same, 3, message.subject);
    bindText(same, 4, message.to);
    // Bound as a blob, like the body in the insert below: SQLite never treats a text and a blob as
    // equal, even with the same bytes.
    sqlite3_bind_blob(same, 5, body.data(), static_cast<int>(body.size()), SQLITE_TRANSIENT);
    int found = sqlite3_step(same);
    if (found == SQLITE_ROW) {
      execute(rollback);
      error_ = "the area already holds this message";
      return duplicate;
    }
    if (found != SQLITE_DONE) {
      // The error text is taken before the rollback, whose own SQLite calls would replace it.
      fail("cannot look for the message");
      execute(rollback);
      return -1;
    }
  }
  // An area whose highest number is 41 gets 42, and an empty one starts at 1. The lock taken above
  // keeps other connections from taking the same number before the commit.
  std::int32_t number = highestMessage(area) + 1;
  sqlite3_stmt *insert = statement(
      "INSERT INTO messages (area, number, sender, recipient, subject, attributes, year, month, "
      "day, hour, minute, reply_to, body) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, "
      "?12, ?13)");
  bool stored = false;
  if (insert != nullptr) {
    // This scope ends before the commit, so the insert is already reset by then.
    Reset reset(insert);
    std::string body = MessageText::toStored(message.text);
    sqlite3_bind_int(insert, 1, area);
    sqlite3_bind_int(insert, 2, number);
    bindText(insert, 3, message.from);
    bindText(insert, 4, message.to);
    bindText(insert, 5, message.subject);
    sqlite3_bind_int64(insert, 6, message.attributes);
    sqlite3_bind_int(insert, 7, message.year);
    sqlite3_bind_int(insert, 8, message.month);
    sqlite3_bind_int(insert, 9, message.day);
    sqlite3_bind_int(insert, 10, message.hour);
    sqlite3_bind_int(insert, 11, message.minute);
    sqlite3_bind_int(insert, 12, message.replyTo);
    sqlite3_bind_blob(insert, 13, body.data(), static_cast<int>(body.size()), SQLITE_TRANSIENT);
    stored = sqlite3_step(insert) == SQLITE_DONE;
    if (!stored)
      fail("cannot store the message");
  }
  // A failed commit can leave the transaction or savepoint open, so it is rolled back like a
  // failed insert.
  if (!stored || !execute(commit)) {
    execute(rollback);
    return -1;
  }
  // The caller's message changes only once the post has succeeded. Its text becomes the stored
  // form; converting that again would change nothing, as no CR is left.
  message.area = area;
  message.number = number;
  message.id = number;
  message.text = MessageText::toStored(message.text);
  return number;
}

bool SqliteMessageBase::setAttributes(int area, std::int32_t number, std::uint32_t attributes) {
  dropCaches();
  sqlite3_stmt *update =
      statement("UPDATE messages SET attributes = ?3 WHERE area = ?1 AND number = ?2");
  if (update == nullptr)
    return false;
  Reset reset(update);
  sqlite3_bind_int(update, 1, area);
  sqlite3_bind_int64(update, 2, number);
  sqlite3_bind_int64(update, 3, attributes);
  if (sqlite3_step(update) != SQLITE_DONE)
    return fail("cannot change the message");
  // An UPDATE that matches no row still ends with SQLITE_DONE, so the count tells a missing
  // message from a changed one. A matched row counts even if its attributes were already the same.
  return sqlite3_changes(database_) == 1;
}

// Gives 0 both when no pointer was set and when the query fails.
std::int32_t SqliteMessageBase::lastRead(int area, std::int32_t user) {
  sqlite3_stmt *query = statement("SELECT id FROM last_read WHERE area = ?1 AND user = ?2");
  if (query == nullptr)
    return 0;
  Reset reset(query);
  sqlite3_bind_int(query, 1, area);
  sqlite3_bind_int64(query, 2, user);
  if (sqlite3_step(query) != SQLITE_ROW)
    return 0;
  return sqlite3_column_int(query, 0);
}

// The primary key (area, user) allows one pointer per user and area, so a second call replaces the
// first. The id is stored as given, without comparing it to the old one, so a pointer can also
// move back.
bool SqliteMessageBase::setLastRead(int area, std::int32_t user, std::int32_t id) {
  sqlite3_stmt *update = statement("INSERT INTO last_read (area, user, id) VALUES (?1, ?2, ?3) "
                                   "ON CONFLICT (area, user) DO UPDATE SET id = ?3");
  if (update == nullptr)
    return false;
  Reset reset(update);
  sqlite3_bind_int(update, 1, area);
  sqlite3_bind_int64(update, 2, user);
  sqlite3_bind_int64(update, 3, id);
  if (sqlite3_step(update) != SQLITE_DONE)
    return fail("cannot store the last-read pointer");
  return true;
}
