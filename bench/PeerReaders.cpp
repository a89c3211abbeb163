// Other INI readers on the same shapes, each as a program would read its settings once: the
// section [KeyboardMap] of the file, then the values of MoveUp and Close. Each is built in
// where it is installed. None of them reads UTF-16.

#include "BenchShapes.h"

#include <string>

#if defined(KEYMAP_PEER_INIH)
#include <ini.h>

#include <cstring>
#endif

#if defined(KEYMAP_PEER_QSETTINGS)
#include <QSettings>
#include <QString>
#endif

#if defined(KEYMAP_PEER_GKEYFILE)
#include <glib.h>
#endif

#if defined(KEYMAP_PEER_PTREE)
#include <boost/property_tree/ini_parser.hpp>
#include <boost/property_tree/ptree.hpp>
#endif

namespace keymap::bench {
namespace {

bool Mapped(const std::string& MoveUp, const std::string& Close) {
    return MoveUp == "Ctrl+U" && Close == "Esc";
}

#if defined(KEYMAP_PEER_INIH)
struct TInihMap {
    std::string MoveUp;
    std::string Close;
    bool SeenMoveUp = false;
    bool SeenClose = false;
};

int InihEntry(void* User, const char* Section, const char* Name, const char* Value) {
    auto& Map = *static_cast<TInihMap*>(User);
    if (::strcasecmp(Section, "KeyboardMap") == 0) {
        // The first entry of a name counts, as in the key map.
        if (!Map.SeenMoveUp && ::strcasecmp(Name, "MoveUp") == 0) {
            Map.MoveUp = Value;
            Map.SeenMoveUp = true;
        } else if (!Map.SeenClose && ::strcasecmp(Name, "Close") == 0) {
            Map.Close = Value;
            Map.SeenClose = true;
        }
    }
    return 1;
}

bool InihLoad(const std::string& File) {
    TInihMap Map;
    ::ini_parse(File.c_str(), InihEntry, &Map);
    return Mapped(Map.MoveUp, Map.Close);
}

const TRegisterReader Inih({"inih", InihLoad});
#endif

#if defined(KEYMAP_PEER_QSETTINGS)
bool QSettingsLoad(const std::string& File) {
    QSettings Settings(QString::fromStdString(File), QSettings::IniFormat);
    Settings.beginGroup("KeyboardMap");
    return Mapped(Settings.value("MoveUp").toString().toStdString(),
                  Settings.value("Close").toString().toStdString());
}

const TRegisterReader QSettingsReader({"qsettings", QSettingsLoad});
#endif

#if defined(KEYMAP_PEER_GKEYFILE)
std::string GKeyFileValue(GKeyFile* Keys, const char* Name) {
    gchar* Value = g_key_file_get_value(Keys, "KeyboardMap", Name, nullptr);
    std::string Text = Value != nullptr ? Value : "";
    g_free(Value);
    return Text;
}

bool GKeyFileLoad(const std::string& File) {
    GKeyFile* Keys = g_key_file_new();
    bool Right = false;
    if (g_key_file_load_from_file(Keys, File.c_str(), G_KEY_FILE_NONE, nullptr)) {
        Right = Mapped(GKeyFileValue(Keys, "MoveUp"), GKeyFileValue(Keys, "Close"));
    }
    g_key_file_free(Keys);
    return Right;
}

const TRegisterReader GKeyFileReader({"gkeyfile", GKeyFileLoad});
#endif

#if defined(KEYMAP_PEER_PTREE)
bool PropertyTreeLoad(const std::string& File) {
    try {
        boost::property_tree::ptree Tree;
        boost::property_tree::ini_parser::read_ini(File, Tree);
        return Mapped(Tree.get<std::string>("KeyboardMap.MoveUp", ""),
                      Tree.get<std::string>("KeyboardMap.Close", ""));
    } catch (const boost::property_tree::ptree_error&) {
        return false; // a file it refuses, such as one with a name twice in a section
    }
}

const TRegisterReader PropertyTree({"property_tree", PropertyTreeLoad});
#endif

} // namespace
} // namespace keymap::bench
