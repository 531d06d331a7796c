#pragma once
// A message base for tests of plug-in code run against the test host (frame/testing): defined
// areas with their message counts, an editor that plays the caller (saves a text into MsgTmp of
// the current directory, or leaves without saving) and a post service that records what it was
// asked to store. It replaces the test host's message services while it lives, so create it
// after the TestHost. A notice (HostPostNotice) is recorded as a post. Header-only: the bank's
// tests use it too.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "contract/HostCallTable.h"
#include "contract/PluginHeader.h"

class FakeMessageBase {
public:
  struct Area {
    std::string name;
    std::int32_t count = 0;
    std::int16_t recordNumber = 0; // the number the record carries (normally its own)
  };
  struct Post {
    std::string from, to, subject, text;
    int area = 0;
    int isPrivate = 0;
  };

  FakeMessageBase() {
    instance() = this;
    using namespace HostCall;
    savedReadArea_ = entry<ReadArea>(tvxHostCallTable);
    savedMessageCount_ = entry<MessageCount>(tvxHostCallTable);
    savedRunEditor_ = entry<RunEditor>(tvxHostCallTable);
    savedPostMessage_ = entry<PostMessage>(tvxHostCallTable);
    savedPostNotice_ = entry<PostNotice>(tvxHostCallTable);
    savedSetMessageText_ = entry<SetMessageText>(tvxHostCallTable);
    install<ReadArea>(tvxHostCallTable, &readArea);
    install<MessageCount>(tvxHostCallTable, &messageCount);
    install<RunEditor>(tvxHostCallTable, &runEditor);
    install<PostMessage>(tvxHostCallTable, &postMessage);
    install<PostNotice>(tvxHostCallTable, &postNotice);
    install<SetMessageText>(tvxHostCallTable, &setMessageText);
  }
  ~FakeMessageBase() {
    using namespace HostCall;
    install<ReadArea>(tvxHostCallTable, savedReadArea_);
    install<MessageCount>(tvxHostCallTable, savedMessageCount_);
    install<RunEditor>(tvxHostCallTable, savedRunEditor_);
    install<PostMessage>(tvxHostCallTable, savedPostMessage_);
    install<PostNotice>(tvxHostCallTable, savedPostNotice_);
    install<SetMessageText>(tvxHostCallTable, savedSetMessageText_);
    instance() = nullptr;
  }
  FakeMessageBase(const FakeMessageBase &) = delete;
  FakeMessageBase &operator=(const FakeMessageBase &) = delete;

  void addArea(int number, const std::string &name, std::int32_t count = 0) {
    areas[number] = Area{name, count, static_cast<std::int16_t>(number)};
  }

  std::map<int, Area> areas;
  // The editor: saves editorText into MsgTmp when editorSaves, else leaves no MsgTmp.
  bool editorSaves = true;
  std::string editorText = "Hello there.\r\n";
  int editorRuns = 0;
  std::string infoAtEditor; // MsgInf as the editor found it (empty when there was none)
  bool refusePosts = false;
  std::vector<Post> posts;

private:
  static FakeMessageBase *&instance() {
    static FakeMessageBase *current = nullptr;
    return current;
  }
  static std::string readFile(const char *name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  static int16_t readArea(int16_t area, uint8_t *record) {
    FakeMessageBase &base = *instance();
    auto found = base.areas.find(area);
    if (found == base.areas.end() || record == nullptr)
      return 0;
    std::memset(record, 0, 285);
    record[0] = static_cast<uint8_t>(found->second.recordNumber);
    record[1] = static_cast<uint8_t>(static_cast<uint16_t>(found->second.recordNumber) >> 8);
    std::strncpy(reinterpret_cast<char *>(record + 2), found->second.name.c_str(), 30);
    return 1;
  }
  static int32_t messageCount(int16_t area) {
    auto found = instance()->areas.find(area);
    return found == instance()->areas.end() ? 0 : found->second.count;
  }
  static int16_t runEditor() {
    FakeMessageBase &base = *instance();
    ++base.editorRuns;
    base.infoAtEditor = readFile("MsgInf");
    std::remove("MsgTmp");
    if (base.editorSaves)
      std::ofstream("MsgTmp", std::ios::binary) << base.editorText;
    return base.editorSaves ? 1 : 0;
  }
  static void setMessageText(const char *text) {
    instance()->pendingText_ = text != nullptr ? text : "";
    instance()->hasPendingText_ = true;
  }
  static int16_t postMessage(const char *from, const char *to, const char *subject, int16_t area,
                             int16_t isPrivate) {
    FakeMessageBase &base = *instance();
    Post post{from != nullptr ? from : "",
              to != nullptr ? to : "",
              subject != nullptr ? subject : "",
              "",
              area,
              isPrivate};
    if (base.hasPendingText_)
      post.text = base.pendingText_;
    else
      post.text = readFile("MsgTmp");
    base.hasPendingText_ = false;
    auto found = base.areas.find(area);
    if (base.refusePosts || found == base.areas.end())
      return -1;
    base.posts.push_back(post);
    return static_cast<int16_t>(++found->second.count);
  }

  // A plug-in's notice: posted as a message, but only with the text the plug-in set.
  static int16_t postNotice(const char *from, const char *to, const char *subject, int16_t area,
                            int16_t isPrivate) {
    if (!instance()->hasPendingText_)
      return -1;
    return postMessage(from, to, subject, area, isPrivate);
  }

  HostCall::ReadAreaFunction *savedReadArea_ = nullptr;
  HostCall::PostNoticeFunction *savedPostNotice_ = nullptr;
  HostCall::MessageCountFunction *savedMessageCount_ = nullptr;
  HostCall::RunEditorFunction *savedRunEditor_ = nullptr;
  HostCall::PostMessageFunction *savedPostMessage_ = nullptr;
  HostCall::SetMessageTextFunction *savedSetMessageText_ = nullptr;
  std::string pendingText_;
  bool hasPendingText_ = false;
};
