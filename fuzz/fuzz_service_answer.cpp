// The judgement of the web service's answers on any bytes. Besides running clean, it must not
// depend on anything but the bytes, and an answer it accepts must stay accepted with trailing
// white space, as a JSON reader sees the same document.

#include "FuzzSupport.h"

#include "online/service/ServiceAnswer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body = fuzz::bytes(data, size);
    const bool accepted = IsServiceAnswerAccepted(body);
    fuzz::check(IsServiceAnswerAccepted(body) == accepted, "same answer, same judgement");
    if (accepted && !body.startsWith("\xFF\xFE"))
        fuzz::check(IsServiceAnswerAccepted(body + " \r\n"), "trailing white space changes nothing");
    return 0;
}
