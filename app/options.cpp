/*
 * Fills an Options from the argument vector in one left-to-right pass and stops with a message at
 * the first argument it cannot take. Plain flags set a field, while an option with a value also
 * consumes the argument after it, and numbers go through converters that reject trailing text.
 * Fields are written as they are read, so a repeated option keeps its last value and a failed
 * parse leaves the earlier ones set.
 */
#include "app/options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace velmora {

namespace {

bool ToNumber(const char* _text, double& _out) {
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it on success, so an old error would
    // fail a good number.
    errno = 0;
    _out = std::strtod(_text, &end);
    // Empty text leaves `end` at the start and "5s" leaves it on the 's'; both fail.
    return errno == 0 && end != _text && *end == '\0';
}

// Lengths of a run: finite, not negative, and short enough that a count of
// 1/60 s frames stays exact (a million seconds is eleven days).
bool ToSeconds(const char* _text, double& _out) {
    // strtod reads "inf" and "nan" without an error, hence the finite check.
    return ToNumber(_text, _out) && std::isfinite(_out) && _out >= 0 && _out <= MAX_RUN_SECONDS;
}

bool ToInt(const char* _text, long long& _out) {
    char* end = nullptr;
    errno = 0;
    _out = std::strtoll(_text, &end, 10);
    return errno == 0 && end != _text && *end == '\0';
}

bool ParseSize(const char* _text, int& _w, int& _h) {
    // "1280x720" splits into "1280" and "720"; a second 'x' stays in the height part and fails
    // there.
    const char* x = std::strchr(_text, 'x');
    if (!x) return false;
    std::string w(_text, x);
    long long lw, lh;
    if (!ToInt(w.c_str(), lw) || !ToInt(x + 1, lh)) return false;
    // Checked while still long long, so the casts below cannot truncate.
    if (lw < 1 || lh < 1 || lw > 16384 || lh > 16384) return false;
    _w = static_cast<int>(lw);
    _h = static_cast<int>(lh);
    return true;
}

}  // namespace

bool ParseOptions(int _argc, char** _argv, Options& _out, std::string& _error) {
    for (int i = 1; i < _argc; ++i) {
        std::string arg = _argv[i];
        auto value = [&](const char*& _v) {
            if (i + 1 >= _argc) {
                _error = arg + " needs a value";
                return false;
            }
            // Moves the loop's own index, so the value is not parsed as an option next; it is
            // taken even if it starts with dashes.
            _v = _argv[++i];
            return true;
        };
        const char* v = nullptr;
        double number = 0;
        long long whole = 0;
        if (arg == "--headless") _out.headless = true;
        else if (arg == "--autopilot") _out.autopilot = true;
        else if (arg == "--gallery") _out.gallery = true;
        else if (arg == "--soak") _out.soak = true;
        else if (arg == "--help" || arg == "-h") _out.help = true;
        else if (arg == "--scene") {
            // The comma operator stores the message, replacing any from value(), and returns
            // false.
            if (!value(v) || !ToInt(v, whole) || whole < 0 || whole > 2) return _error = "--scene takes 0, 1 or 2", false;
            _out.scene = static_cast<int>(whole);
        } else if (arg == "--seconds" || arg == "--end-after" || arg == "--bench") {
            if (!value(v) || !ToSeconds(v, number))
                return _error = arg + " takes seconds from 0 to " + std::to_string(static_cast<int>(MAX_RUN_SECONDS)), false;
            (arg == "--seconds" ? _out.seconds : arg == "--end-after" ? _out.endAfter : _out.benchSeconds) = number;
        } else if (arg == "--seed") {
            if (!value(v) || !ToInt(v, whole) || whole < 0) return _error = "--seed takes a whole number", false;
            _out.seed = static_cast<uint64_t>(whole);
        } else if (arg == "--prefs") {
            if (!value(v)) return false;
            _out.prefsFile = v;
        } else if (arg == "--input") {
            if (!value(v)) return false;
            _out.inputFile = v;
        } else if (arg == "--screenshot") {
            if (!value(v)) return false;
            _out.screenshot = v;
        } else if (arg == "--size") {
            if (!value(v) || !ParseSize(v, _out.width, _out.height)) return _error = "--size takes WxH", false;
            _out.sizeGiven = true;
        } else {
            _error = "unknown option " + arg;
            return false;
        }
    }
    return true;
}

}  // namespace velmora
