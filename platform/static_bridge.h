#pragma once
// The bridge through which the game calls static methods of the app's
// activity class by name, with typed arguments and a typed result. On a phone
// this would cross into the Java layer; here it reaches whatever platform
// layer is installed (the desktop platform of platform/desktop_platform.h).
#include <memory>
#include <string>
#include <vector>

namespace plat {

// The class the game's platform calls address.
extern const char* const kActivityClass;

struct Arg {
    enum class Type { Text, Int, Flag };
    Type type = Type::Int;
    std::string text;
    int i = 0;
    bool flag = false;

    static Arg Text(std::string value);
    static Arg Int(int value);
    static Arg Flag(bool value);
};

enum class ResultType { None, Text, Flag, Int };

struct CallResult {
    // False when the platform layer has no such method: the caller skips the
    // call silently.
    bool found = false;
    std::string text;
    int i = 0;
    bool flag = false;
};

// A platform layer answers static calls. Installed once by the app (or a
// test); calls made while none is installed are not found.
class PlatformLayer {
public:
    virtual ~PlatformLayer() = default;
    virtual CallResult CallStatic(const std::string& className, const std::string& method,
                                  const std::vector<Arg>& args, ResultType result) = 0;
};

// Installs the layer (the bridge does not own it); nullptr removes it.
void SetPlatformLayer(PlatformLayer* layer);
PlatformLayer* GetPlatformLayer();

CallResult CallStaticMethod(const std::string& className, const std::string& method,
                            const std::vector<Arg>& args = {},
                            ResultType result = ResultType::None);

}  // namespace plat
