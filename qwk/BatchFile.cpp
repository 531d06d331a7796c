/*
 * Runs a command through the host by way of a temporary batch file. command fills in a template,
 * text puts the change of drive and directory in front of such a command, and run writes the
 * result, has the host execute it and deletes the file.
 */
#include "qwk/BatchFile.h"

#include "common/DataFile.h"
#include "common/DosPath.h"
#include "frame/HostServices.h"

namespace BatchFile {

String command(const char *commandTemplate, const char *archive, const char *files) {
  String text(commandTemplate);
  text.replace("%a", archive);
  text.replace("%f", files);
  return text;
}

String text(const char *workDirectory, const char *command) {
  String directory(workDirectory);
  // The DOS cd command does not switch drives, so the drive letter gets a line of its own before
  // it.
  String text("@echo off\n");
  if (directory.length() > 0)
    text.append(directory[0]);
  text.append(":\n");
  String path = directory.length() > 2 ? directory.substring(2) : String();
  path.removeLast('\\');
  text.append("cd ");
  text.append(path);
  text.append('\n');
  text.append(command);
  text.append('\n');
  return text;
}

int run(const char *baseDirectory, const char *name, const char *workDirectory,
        const char *command) {
  String path = String(baseDirectory) + name;
  DataFile file;
  if (file.open(path.text(), DataFile::modeCreate | DataFile::modeText)) {
    file.writeText(text(workDirectory, command).text());
    // The file is closed before the host is asked to run it, so that the whole text is on disk.
    file.close();
  }
  int result = HostRunFunction(HostCall::functionRunProgram,
                               FormatText("*W*Q*N*Z%s%s", baseDirectory, name));
  DosPath::removeFile(path.text());
  return result;
}

} // namespace BatchFile
