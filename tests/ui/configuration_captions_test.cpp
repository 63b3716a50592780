// The captions `config show` gives the configuration's keys are the window's own: core
// keeps its copy beside the key table, and this test keeps the two alike.

#include <gtest/gtest.h>

#include <string>

#include "config/configuration_keys.h"
#include "ui/window_layout.h"

namespace itemsmith {
namespace {

TEST(ConfigurationCaptions, EachKeysCaptionIsOneTheWindowShows) {
  for (const ConfigKey& key : ConfigurationKeyTable()) {
    bool shown = false;
    for (const ControlDescription& d : WindowLayout()) {
      std::string caption = d.text;
      // Labels end in a full-width colon the listing leaves out.
      if (caption.ends_with("：")) caption.resize(caption.size() - std::string("：").size());
      shown = shown || caption == key.captionUtf8;
    }
    EXPECT_TRUE(shown) << "key " << key.key << ": " << key.captionUtf8;
  }
}

}  // namespace
}  // namespace itemsmith
