#pragma once

// Helpers on plain zero-terminated texts, working in place. Each returns its
// argument.

// Remove spaces, line feeds and tabs at the start, the end or both.
char *trimLeftText(char *text);
char *trimRightText(char *text);
char *trimText(char *text);
// Removes one final line feed.
char *stripNewline(char *text);
// Removes a final line feed and trailing blanks, then appends "\" unless the
// text ends with one. The buffer must have room for one more character.
char *directoryText(char *text);
// Between a length-prefixed text (first byte the length, at most 255) and a
// zero-terminated one, in the same buffer. textToPascal keeps at most 255
// characters.
char *pascalToText(char *text);
char *textToPascal(char *text);
