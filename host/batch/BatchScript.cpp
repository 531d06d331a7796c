/*
 * Turns batch text into a flat list of statements in one pass, without running anything or looking
 * at the disk. Each line loses its line ending, is checked for refused characters, split into
 * words and matched against the known forms in a fixed order; what matches none of them becomes a
 * command, whose words are not judged here. The first bad line ends the parse, and the statements
 * before it stay in the list, so the return value must be looked at first.
 */
#include "host/batch/BatchScript.h"

#include <strings.h>

namespace {

// A run of blanks counts as one separator, so no word is ever empty.
std::vector<std::string> splitWords(const std::string &line) {
  std::vector<std::string> words;
  size_t start = 0;
  while (true) {
    start = line.find_first_not_of(" \t", start);
    if (start == std::string::npos)
      break;
    size_t end = line.find_first_of(" \t", start);
    words.push_back(line.substr(start, end - start));
    if (end == std::string::npos)
      break;
    start = end;
  }
  return words;
}

bool isLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

} // namespace

bool BatchScript::parse(const std::string &text, std::vector<Statement> &statements,
                        std::string &error) {
  statements.clear();
  int number = 0;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos)
      end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    ++number;
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    if (!line.empty() && line.back() == '\x1A') // a DOS end-of-file mark
      line.pop_back();
    std::string where = "line " + std::to_string(number) + ": ";
    // Tested before "rem" is recognised, so a remark holding one of these characters is refused as
    // well.
    if (line.find_first_of("%<>|") != std::string::npos) {
      error = where + "variables, redirections and pipes are not supported";
      return false;
    }
    std::string body = line;
    size_t first = body.find_first_not_of(" \t");
    if (first == std::string::npos)
      continue;
    body = body.substr(first);
    if (body[0] == '@')
      body = body.substr(1);
    std::vector<std::string> words = splitWords(body);
    // A line with a lone "@" ends up here.
    if (words.empty())
      continue;
    const std::string &head = words[0];
    Statement statement;
    statement.line = number;
    if (strcasecmp(head.c_str(), "rem") == 0) {
      continue;
    } else if (strcasecmp(head.c_str(), "echo") == 0 && words.size() == 2 &&
               strcasecmp(words[1].c_str(), "off") == 0) {
      statement.kind = Statement::Kind::echoOff;
    } else if (words.size() == 1 && head.size() == 2 && isLetter(head[0]) && head[1] == ':') {
      statement.kind = Statement::Kind::drive;
      statement.argument = head.substr(0, 1);
    } else if (strncasecmp(head.c_str(), "cd", 2) == 0 &&
               (head.size() == 2 || head[2] == '\\' || head[2] == '.') && words.size() <= 2) {
      statement.kind = Statement::Kind::changeDirectory;
      // "cd\BBS" is a single word and gives "\BBS", "cd.." gives "..", and a plain "cd" gives an
      // empty argument.
      statement.argument = head.size() > 2 ? head.substr(2) : (words.size() == 2 ? words[1] : "");
      if (head.size() > 2 && words.size() == 2) {
        error = where + "cd takes one path";
        return false;
      }
    } else if (strcasecmp(head.c_str(), "chdir") == 0 && words.size() <= 2) {
      statement.kind = Statement::Kind::changeDirectory;
      statement.argument = words.size() == 2 ? words[1] : "";
    } else if (strcasecmp(head.c_str(), "cd") == 0 || strcasecmp(head.c_str(), "chdir") == 0) {
      // Reached only with three or more words, as the shorter forms were taken above.
      error = where + "cd takes one path";
      return false;
    } else {
      statement.kind = Statement::Kind::command;
      statement.words = words;
    }
    statements.push_back(statement);
  }
  return true;
}
