#include "entries/client_key_spelling.h"

#include "entries/item_format.h"
#include "entries/lua_words.h"

namespace itemsmith {
namespace {

bool IsNameStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool IsNameByte(char c) { return IsNameStart(c) || (c >= '0' && c <= '9'); }

// The end of a short string opened by the quote at `at`. Like Lua, a backslash takes
// the next byte with it; unlike Lua, a line break also ends it, so that a sample cut
// inside a string goes wrong for one line at the most.
size_t ShortStringEnd(std::string_view text, size_t at) {
  const char quote = text[at];
  size_t i = at + 1;
  while (i < text.size() && text[i] != quote && text[i] != '\n') i += text[i] == '\\' ? 2 : 1;
  return i < text.size() ? i + 1 : text.size();
}

// Calls `word` with each name and each short string's body of `text`, leaving out
// comments and long strings.
template <class Word>
void ForEachLuaWord(std::string_view text, Word word) {
  size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (const size_t end = LuaCommentEnd(text, i); end != i) {
      i = end;
    } else if (c == '[' && LongBracketLevel(text, i) >= 0) {
      const int level = LongBracketLevel(text, i);
      i = LongBracketEnd(text, i + static_cast<size_t>(level) + 2, level);
    } else if (c == '"' || c == '\'') {
      const size_t end = ShortStringEnd(text, i);
      const size_t bodyEnd = end > i + 1 && text[end - 1] == c ? end - 1 : end;
      word(text.substr(i + 1, bodyEnd - (i + 1)));
      i = end;
    } else if (IsNameStart(c)) {
      size_t end = i + 1;
      while (end < text.size() && IsNameByte(text[end])) ++end;
      word(text.substr(i, end - i));
      i = end;
    } else {
      ++i;
    }
  }
}

struct Evidence {
  bool displayName = false;
  bool formSpelling = false;
};

Evidence NameFieldsIn(std::string_view text) {
  Evidence found;
  ForEachLuaWord(text.substr(0, kSpellingEvidenceBytes), [&found](std::string_view word) {
    if (word == kClientDisplayNameFields.unidentified ||
        word == kClientDisplayNameFields.identified) {
      found.displayName = true;
    } else if (word == kClientFormNameFields.unidentified ||
               word == kClientFormNameFields.identified) {
      found.formSpelling = true;
    }
  });
  return found;
}

}  // namespace

ClientKeySpelling DetectClientKeySpelling(std::string_view loaderText,
                                          std::string_view recordsSample) {
  // The loader decides what the client reads. One that reads both spellings (one as a
  // fallback of the other) takes either, and the records decide.
  const Evidence loader = NameFieldsIn(loaderText);
  if (loader.displayName != loader.formSpelling) {
    return loader.displayName ? ClientKeySpelling::kDisplayName : ClientKeySpelling::kFormSpelling;
  }
  // A table whose records load with the client's spelling keeps to it, even when it
  // also holds records written with the form's.
  const Evidence records = NameFieldsIn(recordsSample);
  if (records.displayName) return ClientKeySpelling::kDisplayName;
  if (records.formSpelling) return ClientKeySpelling::kFormSpelling;
  return ClientKeySpelling::kFollowFile;
}

ClientKeySpelling ResolveClientKeySpelling(ClientKeySpelling setting, std::string_view loaderText,
                                           std::string_view recordsSample) {
  if (setting != ClientKeySpelling::kFollowFile) return setting;
  const ClientKeySpelling found = DetectClientKeySpelling(loaderText, recordsSample);
  return found == ClientKeySpelling::kFollowFile ? ClientKeySpelling::kFormSpelling : found;
}

}  // namespace itemsmith
