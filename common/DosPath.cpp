#include "common/DosPath.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "common/DosError.h"
#include "common/System.h"

namespace {

struct Drive {
  char letter;
  std::string root; // without a trailing "/", except for "/" itself
};

// The drive table, parsed again whenever TVX_DRIVES changes. Each thread
// keeps its own (a transfer's relay threads resolve paths at the same time
// as the call), so none sees another's table half parsed.
const std::vector<Drive> &driveTable() {
  thread_local std::string parsedFrom;
  thread_local bool parsed = false;
  thread_local std::vector<Drive> drives;
  std::string value;
  System::environment("TVX_DRIVES", value);
  if (parsed && value == parsedFrom)
    return drives;
  parsed = true;
  parsedFrom = value;
  drives.clear();
  std::size_t start = 0;
  while (start <= value.size()) {
    std::size_t end = value.find(';', start);
    if (end == std::string::npos)
      end = value.size();
    std::string entry = value.substr(start, end - start);
    start = end + 1;
    if (entry.size() < 3 || entry[1] != '=' || !std::isalpha(static_cast<unsigned char>(entry[0])))
      continue;
    std::string root = entry.substr(2);
    while (root.size() > 1 && root.back() == '/')
      root.pop_back();
    if (root.empty() || root[0] != '/')
      continue;
    char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(entry[0])));
    auto same = std::find_if(drives.begin(), drives.end(),
                             [&](const Drive &d) { return d.letter == letter; });
    if (same != drives.end())
      same->root = root;
    else
      drives.push_back({letter, root});
  }
  return drives;
}

const Drive *findDrive(char letter) {
  letter = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
  for (const Drive &drive : driveTable())
    if (drive.letter == letter)
      return &drive;
  return nullptr;
}

} // namespace

char DosPath::driveOf(const char *dosPath) {
  if (dosPath == nullptr || !std::isalpha(static_cast<unsigned char>(dosPath[0])) ||
      dosPath[1] != ':')
    return 0;
  return static_cast<char>(std::toupper(static_cast<unsigned char>(dosPath[0])));
}

bool DosPath::isMapped(char letter) {
  return findDrive(letter) != nullptr;
}

namespace {

// Whether path equals root or lies below it; rest receives the part below.
bool below(const std::string &path, const std::string &root, std::string &rest) {
  if (root == "/") {
    rest = path.substr(1);
    return true;
  }
  if (path.compare(0, root.size(), root) != 0)
    return false;
  if (path.size() == root.size()) {
    rest.clear();
    return true;
  }
  if (path[root.size()] != '/')
    return false;
  rest = path.substr(root.size() + 1);
  return true;
}

// The drive that holds a Linux path (the longest root wins).
const Drive *driveHolding(const std::string &path, std::string &rest) {
  const Drive *best = nullptr;
  for (const Drive &drive : driveTable()) {
    std::string below_;
    if (below(path, drive.root, below_) &&
        (best == nullptr || drive.root.size() > best->root.size())) {
      best = &drive;
      rest = below_;
    }
  }
  return best;
}

void splitComponents(const std::string &text, std::vector<std::string> &out) {
  std::string piece;
  for (char c : text) {
    if (c == '\\' || c == '/') {
      if (!piece.empty())
        out.push_back(piece);
      piece.clear();
    } else {
      piece += c;
    }
  }
  if (!piece.empty())
    out.push_back(piece);
}

bool equalIgnoringCase(const std::string &a, const std::string &b) {
  if (a.size() != b.size())
    return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

std::string join(const std::string &directory, const std::string &name) {
  return directory == "/" ? "/" + name : directory + "/" + name;
}

// The entry of directory that a component names: on a drive the smallest
// case-blind match whatever the spelling (DosPath::findEntry); outside every
// drive the exact name when it exists, else the smallest case-blind match.
// False when there is none.
bool matchComponent(const std::string &directory, const std::string &component,
                    std::string &match) {
  std::string rest;
  if (driveHolding(directory, rest) == nullptr) {
    System::FileStatus status;
    if (System::status(join(directory, component), status) == 0) {
      match = component;
      return true;
    }
  }
  return DosPath::findEntry(directory, component, match);
}

} // namespace

bool DosPath::findEntry(const std::string &linuxDirectory, const std::string &name,
                        std::string &entry) {
  // A listing taken while another program renames in the folder (a rewrite
  // putting its work file in place) may miss names, so it is taken again
  // while the folder changed under it.
  constexpr int listings = 5;
  std::vector<std::string> names;
  const std::string *first = nullptr;
  for (int attempt = 0; attempt < listings && first == nullptr; ++attempt) {
    System::FileStatus before, after;
    if (System::status(linuxDirectory, before) < 0 ||
        System::listDirectory(linuxDirectory, names) < 0)
      return false;
    for (const std::string &candidate : names)
      if (equalIgnoringCase(candidate, name) && (first == nullptr || candidate < *first))
        first = &candidate;
    if (System::status(linuxDirectory, after) == 0 &&
        after.changedNanoseconds == before.changedNanoseconds)
      break;
  }
  if (first != nullptr) {
    entry = *first;
    return true;
  }
  // The name as spelt exists after all (the folder kept changing).
  System::FileStatus status;
  if (System::status(join(linuxDirectory, name), status) == 0) {
    entry = name;
    return true;
  }
  return false;
}

namespace {

// Works out where a DOS path starts (a Linux folder below a floor that ".."
// may not pass) and the components that follow.
int startOf(const char *dosPath, std::string &floor, std::vector<std::string> &components) {
  std::string text = dosPath != nullptr ? dosPath : "";
  if (text.empty())
    return dosPathNotFound;
  std::string cwd = System::currentDirectory();
  std::string cwdRest;
  const Drive *currentDrive = driveHolding(cwd, cwdRest);

  if (text.size() >= 2 && text[1] == ':' && std::isalpha(static_cast<unsigned char>(text[0]))) {
    const Drive *drive = findDrive(text[0]);
    if (drive == nullptr)
      return dosInvalidDrive;
    text = text.substr(2);
    floor = drive->root;
    bool rooted = !text.empty() && (text[0] == '\\' || text[0] == '/');
    if (!rooted && currentDrive == drive)
      splitComponents(cwdRest, components);
  } else if (text[0] == '/') {
    // A Linux absolute path (from argv[0], the environment or getcwd).
    floor.assign(1, '/');
  } else if (text[0] == '\\') {
    floor = currentDrive != nullptr ? currentDrive->root : std::string(1, '/');
  } else if (currentDrive != nullptr) {
    floor = currentDrive->root;
    splitComponents(cwdRest, components);
  } else {
    floor.assign(1, '/');
    splitComponents(cwd, components);
  }

  std::vector<std::string> pieces;
  splitComponents(text, pieces);
  for (const std::string &piece : pieces) {
    if (piece == ".")
      continue;
    if (piece == "..") {
      if (!components.empty())
        components.pop_back();
      continue;
    }
    components.push_back(piece);
  }
  return dosOk;
}

// Matches the components one by one. With matchLast false the last one is
// taken as spelt.
int resolveComponents(const char *dosPath, bool matchLast, DosPath::Resolved &out) {
  out = DosPath::Resolved();
  std::string floor;
  std::vector<std::string> components;
  int error = startOf(dosPath, floor, components);
  if (error != dosOk)
    return error;

  std::string path = floor;
  bool existing = true;
  for (std::size_t i = 0; i < components.size(); ++i) {
    bool last = i + 1 == components.size();
    std::string name = components[i];
    if (last) {
      out.directory = path;
      out.directoryExists = existing;
    }
    if (existing && (matchLast || !last)) {
      std::string match;
      if (matchComponent(path, name, match)) {
        name = match;
        if (!last) {
          System::FileStatus status;
          existing = System::status(join(path, name), status) == 0 && status.isDirectory;
        } else {
          out.exists = true;
        }
      } else {
        existing = false;
      }
    }
    path = join(path, name);
    if (last)
      out.lastComponent = name;
  }
  if (components.empty()) {
    // The path names a drive root or directory itself.
    out.directory = path;
    out.directoryExists = true;
    System::FileStatus status;
    out.exists = System::status(path, status) == 0;
  }
  out.linuxPath = path;
  return dosOk;
}

int fromSystem(int result) {
  return result < 0 ? dosErrorFromErrno(-result) : dosOk;
}

// The error of an operation on a path whose last component is missing.
int missingError(const DosPath::Resolved &resolved) {
  return resolved.directoryExists ? dosFileNotFound : dosPathNotFound;
}

// The answer of matching one part: "never" means that no earlier "*" can help either.
enum class PartMatch { yes, no, never };

// A "*" tries every rest of the name. When the pattern after it fails on every rest, an earlier
// "*" could only hand it a shorter rest, so the search gives up at once: patterns with many
// stars take polynomial time instead of exponential.
PartMatch matchPartFrom(const char *pattern, const char *name) {
  for (;;) {
    if (*pattern == 0)
      return *name == 0 ? PartMatch::yes : PartMatch::no;
    if (*pattern == '*') {
      while (*pattern == '*')
        ++pattern;
      if (*pattern == 0)
        return PartMatch::yes;
      for (const char *rest = name;; ++rest) {
        PartMatch result = matchPartFrom(pattern, rest);
        if (result != PartMatch::no)
          return result;
        if (*rest == 0)
          return PartMatch::never;
      }
    }
    if (*pattern == '?') {
      if (*name == 0) {
        // "?" past the end of the name matches nothing, as with 8.3 names
        // padded with blanks.
        ++pattern;
        continue;
      }
    } else if (std::tolower(static_cast<unsigned char>(*pattern)) !=
               std::tolower(static_cast<unsigned char>(*name))) {
      return PartMatch::no;
    }
    ++pattern;
    ++name;
  }
}

bool matchPart(const char *pattern, const char *name) {
  return matchPartFrom(pattern, name) == PartMatch::yes;
}

void splitExtension(const std::string &text, std::string &base, std::string &extension) {
  std::size_t dot = text.rfind('.');
  if (dot == std::string::npos) {
    base = text;
    extension.clear();
  } else {
    base = text.substr(0, dot);
    extension = text.substr(dot + 1);
  }
}

} // namespace

int DosPath::resolve(const char *dosPath, Resolved &out) {
  return resolveComponents(dosPath, true, out);
}

int DosPath::resolveDirectory(const char *dosPath, Resolved &out) {
  return resolveComponents(dosPath, false, out);
}

std::string DosPath::toLinux(const char *dosPath) {
  Resolved resolved;
  return resolve(dosPath, resolved) == dosOk ? resolved.linuxPath : std::string();
}

bool DosPath::toDos(const std::string &linuxPath, std::string &dosPath) {
  std::string rest;
  const Drive *drive = driveHolding(linuxPath, rest);
  if (drive == nullptr)
    return false;
  dosPath = std::string(1, drive->letter) + ":\\";
  std::vector<std::string> components;
  splitComponents(rest, components);
  for (std::size_t i = 0; i < components.size(); ++i) {
    if (i > 0)
      dosPath += '\\';
    dosPath += components[i];
  }
  return true;
}

bool DosPath::matchesPattern(const char *pattern, const char *name) {
  std::string patternBase, patternExtension, nameBase, nameExtension;
  splitExtension(pattern, patternBase, patternExtension);
  splitExtension(name, nameBase, nameExtension);
  return matchPart(patternBase.c_str(), nameBase.c_str()) &&
         matchPart(patternExtension.c_str(), nameExtension.c_str());
}

bool DosPath::exists(const char *dosPath) {
  Resolved resolved;
  return resolve(dosPath, resolved) == dosOk && resolved.exists;
}

bool DosPath::isDirectory(const char *dosPath) {
  Resolved resolved;
  System::FileStatus status;
  return resolve(dosPath, resolved) == dosOk && resolved.exists &&
         System::status(resolved.linuxPath, status) == 0 && status.isDirectory;
}

int DosPath::removeFile(const char *dosPath) {
  Resolved resolved;
  int error = resolve(dosPath, resolved);
  if (error != dosOk)
    return error;
  if (!resolved.exists)
    return missingError(resolved);
  System::FileStatus status;
  if (System::status(resolved.linuxPath, status) == 0 && status.isDirectory)
    return dosAccessDenied;
  return fromSystem(System::removeFile(resolved.linuxPath));
}

int DosPath::rename(const char *fromDosPath, const char *toDosPath) {
  Resolved from, to;
  int error = resolve(fromDosPath, from);
  if (error == dosOk)
    error = resolve(toDosPath, to);
  if (error != dosOk)
    return error;
  if (!from.exists)
    return missingError(from);
  if (!to.directoryExists)
    return dosPathNotFound;
  std::string target = to.linuxPath;
  if (to.exists) {
    if (to.linuxPath != from.linuxPath)
      return dosAccessDenied;
    // The target matched the source itself: a change of letter case only.
    std::vector<std::string> pieces;
    splitComponents(toDosPath, pieces);
    target = join(to.directory, pieces.back());
  }
  return fromSystem(System::rename(from.linuxPath, target));
}

int DosPath::makeDirectory(const char *dosPath) {
  Resolved resolved;
  int error = resolve(dosPath, resolved);
  if (error != dosOk)
    return error;
  if (!resolved.directoryExists)
    return dosPathNotFound;
  if (resolved.exists)
    return dosAccessDenied; // DOS answers an existing name this way
  return fromSystem(System::makeDirectory(resolved.linuxPath));
}

int DosPath::removeDirectory(const char *dosPath) {
  Resolved resolved;
  int error = resolve(dosPath, resolved);
  if (error != dosOk)
    return error;
  if (!resolved.exists)
    return dosPathNotFound;
  return fromSystem(System::removeDirectory(resolved.linuxPath));
}
