// The plug-in's identity texts, as funcGetInfo hands them to the host.
#ifndef ORVEL_PLUGIN_IDENTITY_H_
#define ORVEL_PLUGIN_IDENTITY_H_

#include <string>

#include "plugin/plugin_settings.h"
#include "plugin/version.h"
#include "text/text.h"

namespace orvel {

struct PluginIdentity {
  std::string entry_name;
  Text description;
  Text credits;
  std::string version;
  std::string kind;
};

inline PluginIdentity IdentityOf(const PluginSettings& settings) {
  return PluginIdentity{
      "DownlaodFunc",
      std::string("ISBN/JAN検索 "_sj) + settings.store_host,
      std::string("Orvel(pemdu改) based on ZUNARO"_sj),
      std::string(kPluginVersion),
      "3",
  };
}

}  // namespace orvel

#endif  // ORVEL_PLUGIN_IDENTITY_H_
