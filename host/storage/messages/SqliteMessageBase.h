#pragma once

#include <map>
#include <string>

#include "host/storage/messages/MessageBase.h"

struct sqlite3;
struct sqlite3_stmt;

// The embedded message base: one SQLite file (Messages.db in the BBS folder). Every node process
// opens its own connection; the file runs in WAL mode with a busy timeout, so readers never wait
// for a writer and writers queue for up to busyTimeoutMs. Posting takes the write lock before it
// picks the next number, so two nodes never give out the same one. Every statement binds its
// values as parameters.
class SqliteMessageBase : public MessageBase {
public:
  static constexpr const char *fileName = "Messages.db";
  static constexpr int busyTimeoutMs = 20000;

  SqliteMessageBase() = default;
  ~SqliteMessageBase() override;
  SqliteMessageBase(const SqliteMessageBase &) = delete;
  SqliteMessageBase &operator=(const SqliteMessageBase &) = delete;

  // Opens (creating when missing) the base at a Linux path and makes its tables; false with
  // lastError() set when the file cannot be opened or is not a message base.
  bool open(const std::string &path);
  // Takes the base at a Linux path to be opened as open() does at its first use, so a call whose
  // plug-in reads no messages never opens SQLite, makes no WAL files and leaves no checkpoint
  // for its end. When that open fails, every operation fails as on a base that is not open.
  void openOnUse(const std::string &path);
  bool isOpen() const { return database_ != nullptr; }

  int highestArea() override;
  bool readArea(int number, MessageArea &area) override;
  std::vector<MessageArea> areas() override;
  bool writeArea(const MessageArea &area) override;

  std::int32_t highestMessage(int area) override;
  std::int32_t messageCount(int area) override;
  bool findMessage(int area, std::int32_t from, Direction direction,
                   StoredMessage &message) override;
  bool readMessage(int area, std::int32_t number, StoredMessage &message) override;
  std::int32_t post(int area, StoredMessage &message,
                    Duplicates duplicates = Duplicates::post) override;
  bool setAttributes(int area, std::int32_t number, std::uint32_t attributes) override;
  // The batch is one IMMEDIATE transaction: it holds the write lock until its end, so it is for
  // work that ends soon (a reply packet); each post in it is a savepoint.
  bool beginPosts() override;
  bool endPosts(bool store) override;
  bool inPosts() const override { return inPosts_; }

  std::int32_t lastRead(int area, std::int32_t user) override;
  bool setLastRead(int area, std::int32_t user, std::int32_t id) override;

  const std::string &lastError() const override { return error_; }

private:
  // True when the base is open, after opening it now when it was taken by openOnUse.
  bool connected();
  sqlite3_stmt *statement(const char *sql);
  bool execute(const char *sql);
  bool fail(const char *what);
  std::int64_t singleNumber(const char *sql, int area);
  void close();

  // Readers walk an area message by message and take each text and the area record as they go
  // (the QWK packer does this for every new message). So that such a walk costs one query per
  // batch instead of three per message, a forward find reads the next batchSize messages at once
  // and later finds, text reads and area reads within cacheSeconds are answered from memory
  // (the area records by number, so a walk over several areas keeps them all).
  // Texts never change and new messages only come after the last number, so a batch stays right;
  // only attributes and area records may lag by up to cacheSeconds behind another node's change.
  // This connection's own changes drop the caches at once.
  static constexpr int batchSize = 256;
  static constexpr int cacheMilliseconds = 1000;
  bool fromBatch(int area, std::int32_t from, StoredMessage &message);
  void dropCaches();
  std::vector<StoredMessage> batch_;
  int batchArea_ = 0;
  std::int32_t batchFrom_ = 0;
  std::int64_t batchTime_ = 0;
  struct CachedArea {
    MessageArea area;
    std::int64_t time;
  };
  std::map<int, CachedArea> areaCache_;

  bool inPosts_ = false;
  sqlite3 *database_ = nullptr;
  std::string deferredPath_; // openOnUse: the base to open at the first use
  std::map<const char *, sqlite3_stmt *> statements_;
  std::string error_;
};
