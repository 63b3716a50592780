/*
 * Reads a server entry back with yaml-cpp's event parser into a flat YamlDocument and runs a check
 * on it. ParseAndCheck puts the Body line in front of the entry and parses one document through
 * EntryReader. EntryReader adds one YamlValue for each event and attaches it to the innermost open
 * collection, or makes it the root. It records anchors so that an alias reuses the anchored node's
 * index. Find, IsScalar and EntryLine then let the checks look up keys and report lines, and
 * RefuseServerEntry turns a failure into a server-entry refusal.
 */
#include "validate/server_entry_yaml.h"

#include <yaml-cpp/eventhandler.h>
#include <yaml-cpp/parser.h>
#include <yaml-cpp/yaml.h>

#include <sstream>

#include "entries/item_format.h"
#include "platform/code_page.h"
#include "validate/validation_message.h"

namespace itemsmith {
namespace {

// Collects the parser's events the way yaml-cpp's node builder does: an alias stands for
// the very node of its anchor (sharing its mark), and a node joins its collection in the
// order the parser reports it.
class EntryReader : public YAML::EventHandler {
 public:
  explicit EntryReader(YamlDocument& document) : document_(document) {}

  void OnDocumentStart(const YAML::Mark&) override {}
  void OnDocumentEnd() override {}
  void OnNull(const YAML::Mark& mark, YAML::anchor_t anchor) override {
    Attach(Add(YamlValue::Kind::kNull, mark, anchor));
  }
  void OnAlias(const YAML::Mark&, YAML::anchor_t anchor) override {
    // An alias whose anchor number lies past every anchor recorded so far gets a fresh null node
    // with an empty mark, so a child index never points outside the list.
    Attach(anchor < anchors_.size() ? anchors_[anchor] : Add(YamlValue::Kind::kNull, {}, 0));
  }
  void OnScalar(const YAML::Mark& mark, const std::string&, YAML::anchor_t anchor,
                const std::string& value) override {
    const size_t index = Add(YamlValue::Kind::kScalar, mark, anchor);
    document_.values[index].scalar = value;
    Attach(index);
  }
  void OnSequenceStart(const YAML::Mark& mark, const std::string&, YAML::anchor_t anchor,
                       YAML::EmitterStyle::value) override {
    Open(Add(YamlValue::Kind::kSequence, mark, anchor));
  }
  void OnSequenceEnd() override { Close(); }
  void OnMapStart(const YAML::Mark& mark, const std::string&, YAML::anchor_t anchor,
                  YAML::EmitterStyle::value) override {
    Open(Add(YamlValue::Kind::kMap, mark, anchor));
  }
  void OnMapEnd() override { Close(); }

 private:
  // Returns the new node's index. anchors_ grows on demand with kNoValue in the gaps, so slot n
  // holds the node that declared anchor n.
  size_t Add(YamlValue::Kind kind, const YAML::Mark& mark, YAML::anchor_t anchor) {
    const size_t index = document_.values.size();
    YamlValue& value = document_.values.emplace_back();
    value.kind = kind;
    value.mark = mark;
    if (anchor != YAML::NullAnchor) {
      if (anchors_.size() <= anchor) anchors_.resize(anchor + 1, kNoValue);
      anchors_[anchor] = index;
    }
    return index;
  }
  // Only the first node reported outside every collection becomes the root; later top-level nodes
  // are attached nowhere.
  void Attach(size_t index) {
    if (!open_.empty()) {
      document_.values[open_.back()].children.push_back(index);
    } else if (document_.root == kNoValue) {
      document_.root = index;
    }
  }
  void Open(size_t index) {
    // The collection joins its parent before it is pushed, so it sits in the parent's children at
    // the place where it starts, as in parse order.
    Attach(index);
    open_.push_back(index);
  }
  void Close() {
    // An end event with nothing open is ignored rather than popping an empty stack.
    if (!open_.empty()) open_.pop_back();
  }

  YamlDocument& document_;
  std::vector<size_t> open_;
  std::vector<size_t> anchors_;
};

}  // namespace

int EntryLine(const YAML::Mark& mark) {
  if (mark.is_null()) return 0;
  return mark.line > 0 ? mark.line : 1;
}

Status RefuseServerEntry(int line, std::string_view detail) {
  return EntryRefusal(CheckedText::kServerEntry, line, detail);
}

size_t Find(const YamlDocument& document, size_t map, std::string_view key) {
  if (map == kNoValue || document[map].kind != YamlValue::Kind::kMap) return kNoValue;
  const std::vector<size_t>& children = document[map].children;
  // Children come in key/value pairs, so an unpaired last key is never read. Non-scalar keys are
  // skipped, and the first exact match wins.
  for (size_t i = 0; i + 1 < children.size(); i += 2) {
    const YamlValue& candidate = document[children[i]];
    if (candidate.kind == YamlValue::Kind::kScalar && candidate.scalar == key) {
      return children[i + 1];
    }
  }
  return kNoValue;
}

bool IsScalar(const YamlDocument& document, size_t index) {
  return index != kNoValue && document[index].kind == YamlValue::Kind::kScalar;
}

Status ParseAndCheck(std::string_view entry,
                     const std::function<Status(const YamlDocument&)>& check) {
  // With "Body:" in front, the entry's "  - Id:" lines parse as the sequence under Body, and mark
  // lines equal the entry's own lines.
  std::string document(kServerBodyLine);
  document += entry;
  try {
    std::istringstream stream(document);
    YAML::Parser parser(stream);
    YamlDocument read;
    read.values.reserve(64);  // an entry with every line set has about 40 nodes
    EntryReader reader(read);
    // Only the first document is read; anything after it is never parsed.
    parser.HandleNextDocument(reader);
    return check(read);
  } catch (const YAML::Exception& e) {
    return RefuseServerEntry(EntryLine(e.mark), "YAML 解析出错：" + CodePageToUtf8(e.msg));
  } catch (const std::exception& e) {
    return RefuseServerEntry(0, std::string("YAML 解析出错：") + CodePageToUtf8(e.what()));
  }
}

}  // namespace itemsmith
