// The angle text reader on any bytes: it never crashes, a failure leaves +0 (or, for a blank
// text, the old value), a success is a finite angle, and the text written for a success within
// the 32-bit degree range reads back to within half a second of arc.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "RoundTrip.h"
#include "angles/UAngles.h"
#include "platform/Messages.h"

namespace {
constexpr long double Unset = 12345.5L;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const MessageHandler quiet = SetMessageHandler([](const std::string&) {});
    const std::string text(reinterpret_cast<const char*>(data), size);
    long double angle = Unset;
    if (!StrToAngle(text, angle)) {
        if (angle != Unset && !(angle == 0 && !std::signbit(angle))) {
            std::abort();  // a failure leaves +0, or the old value for a blank text
        }
        return 0;
    }
    if (!std::isfinite(angle)) {
        std::abort();  // every accepted text is a finite angle
    }
    if (std::fabs(angle) < DegreeRange) {
        long double back = Unset;
        if (!StrToAngle(AngleToStr(angle), back) || !ReadsBackNear(back, angle)) {
            std::abort();
        }
    }
    return 0;
}
