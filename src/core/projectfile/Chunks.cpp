/*
 * Turns single chunks of a project file into project data and back. A reader checks the length
 * against its fixed fields, reads those, finds the stage where one is named, reads the rest and
 * hands it to the project or, for a picture, to the picture queue. Stages are looked up by number,
 * so the project must already hold them when their chunks are read. Pictures are charged to the
 * budget in ChunkInput before they are passed on. The writers mirror the layouts, and both sides
 * convert line ends, so a change to a fixed size or offset has to be made in reader and writer
 * together.
 */
#include "projectfile/Chunks.h"

#include "FreshPages.h"
#include "projectfile/ByteOrder.h"
#include "projectfile/LineEnds.h"
#include "projectfile/PartsCollector.h"
#include "stage/JpegLayout.h"
#include "stage/JpegPicture.h"

#include <cstring>
#include <limits>
#include <new>

namespace {

const char kJpegTag[4] = {'J', 'E', 'P', 'G'};

QString TypeName(uint32_t type) {
    switch (type) {
    case ChunkType::StagePicture: return QStringLiteral("ChunkStagePicture");
    case ChunkType::Mosaic: return QStringLiteral("ChunkMosaic");
    case ChunkType::AboutPicture: return QStringLiteral("ChunkAboutPicture");
    case ChunkType::AboutText: return QStringLiteral("ChunkAboutText");
    case ChunkType::StageText: return QStringLiteral("ChunkStageText");
    case ChunkType::ActionText: return QStringLiteral("ChunkActionText");
    case ChunkType::Url: return QStringLiteral("ChunkUrl");
    case ChunkType::Password: return QStringLiteral("ChunkPassword");
    default: return QStringLiteral("chunk 0x%1").arg(type, 0, 16);
    }
}

// Returns false in every case, so a reader can record the reason and give up in one return
// statement, or on the right of an ||.
bool Refuse(ChunkInput& in, uint32_t type, const QString& why) {
    in.reason = TypeName(type) + QStringLiteral(": ") + why;
    return false;
}

// The fixed fields a length must at least cover (the length field itself included).
bool CheckLength(ChunkInput& in, uint32_t type, uint32_t minimum) {
    // Callers subtract this same minimum to get the size of the variable part, so passing here
    // keeps that size from going negative. A stage picture chunk of length 12 passes and leaves 0
    // picture bytes.
    if (in.length >= minimum)
        return true;
    return Refuse(in, type, QStringLiteral("length %1 is below the %2 bytes of its fixed fields")
                                .arg(in.length)
                                .arg(minimum));
}

bool NoSuchStage(ChunkInput& in, uint32_t type, int64_t number) {
    return Refuse(in, type, QStringLiteral("names stage %1, but the file has %2 stages")
                                .arg(number)
                                .arg(in.project.Stages.size()));
}

bool ShortRead(ChunkInput& in, uint32_t type) {
    return Refuse(in, type, QStringLiteral("the device delivered fewer bytes than the file holds"));
}

bool NoPayloadMemory(ChunkInput& in, uint32_t type, qint64 n) {
    return Refuse(in, type, QStringLiteral("no memory for %1 payload bytes").arg(n));
}

// Reads n payload bytes; false when memory or the device fails.
bool ReadPayload(ChunkInput& in, uint32_t type, qint64 n, QByteArray& out) {
    try {
        // The bytes may start uninitialized because the read below either fills all n of them or
        // fails the call; on failure out is not to be used.
        out = QByteArray(qsizetype(n), Qt::Uninitialized);
    } catch (const std::bad_alloc&) {
        // Failed allocation becomes a refused chunk with a reason, not an exception that leaves
        // the reader.
        return NoPayloadMemory(in, type, n);
    }
    PrefaultFreshPages(out.data(), size_t(n));
    return ChunkIo::Read(in.device, out.data(), n) || ShortRead(in, type);
}

// The same for a picture's bytes, which go where the queue keeps its pictures.
bool ReadPicturePayload(ChunkInput& in, uint32_t type, qint64 n, QByteArray& out) {
    try {
        // Set by the callback, so that a device failure inside Take can still be told from an
        // allocation failure and gets its own reason.
        bool read = true;
        out = in.pictures.PictureStorage().Take(qsizetype(n), [&](char* at) {
            read = ChunkIo::Read(in.device, at, n);
            return read;
        });
        return read || ShortRead(in, type);
    } catch (const std::bad_alloc&) {
        return NoPayloadMemory(in, type, n);
    }
}

// Reads a picture's header and takes what decoding it costs from the budget, before anything is
// allocated for it. False, with the reason, when the header is unreadable or the budget is spent.
// A picture beyond the size limits passes: decoding it raises the error that says so.
bool TakePictureCost(ChunkInput& in, uint32_t type, const QString& whose, const QString& unreadable,
                     const QByteArray& jpeg, JpegSize2D& dims) {
    const auto* data = reinterpret_cast<const uint8_t*>(jpeg.constData());
    const size_t size = size_t(jpeg.size());
    if (!JpegPicture::ReadHeader(data, size, dims))
        return Refuse(in, type, unreadable);
    // Returning true here charges nothing to the budget, but dims is filled in for the caller. The
    // product is taken in 64 bits so that multiplying the sides cannot overflow an int.
    if (dims.width > kMaxPictureSide || dims.height > kMaxPictureSide ||
        int64_t(dims.width) * dims.height > kMaxPicturePixels)
        return true;
    const JpegLayout layout = JpegLayout::ReadOrCostliest(data, size, dims.width, dims.height);
    // An empty string means the budget covered the picture; otherwise the string is the reason,
    // and whose goes in front of it to name the stage.
    const QString over = in.budget.TakePicture(layout);
    return over.isEmpty() || Refuse(in, type, whose + over);
}

// A chunk head: type and length.
void PutHead(uint8_t* dst, uint32_t type, uint32_t length) {
    PutBE32(dst, type);
    PutBE32(dst + 4, length);
}

// The length field of a chunk whose fixed fields take fixed bytes after the type; false when
// the variable part would not fit the 32-bit field.
bool LengthFor(qint64 variable, uint32_t fixed, uint32_t& length) {
    // The limit is compared by subtraction in 64 bits, before anything is narrowed. With 12 fixed
    // bytes the largest variable part is 4294967295 - 12 = 4294967283; one byte more returns false
    // and leaves length unset.
    if (variable < 0 || variable > qint64(std::numeric_limits<uint32_t>::max()) - fixed)
        return false;
    length = uint32_t(variable + fixed);
    return true;
}

} // namespace

namespace ChunkIo {

bool Read(QIODevice& device, void* dst, qint64 size) {
    qint64 done = 0;
    auto* p = static_cast<char*>(dst);
    while (done < size) {
        // A device may deliver part of what was asked for, so the loop goes on from where the last
        // read ended. Zero or an error before size is reached counts as failure; a size of 0
        // succeeds without touching the device.
        const qint64 got = device.read(p + done, size - done);
        if (got <= 0)
            return false;
        done += got;
    }
    return true;
}

bool Write(QIODevice& device, const void* src, qint64 size) {
    // Empty data succeeds without a call to the device. Unlike Read there is no retry: a partial
    // write is a failure.
    return size == 0 || device.write(static_cast<const char*>(src), size) == size;
}

bool WriteKept(QIODevice& device, const void* src, qint64 size) {
    // Only a collector can hold on to a pointer; for other devices this is a plain write, and the
    // bytes are free again once it returns.
    if (auto* collector = dynamic_cast<PartsCollector*>(&device))
        return collector->Keep(static_cast<const char*>(src), size);
    return Write(device, src, size);
}

Stage* StageNumbered(Project& project, int64_t number) {
    // The range is tested on the 64-bit number before it becomes an index, so 0 gives null instead
    // of wrapping around. Number 1 names Stages[0]. The project keeps ownership of the stage.
    if (number < 1 || number > int64_t(project.Stages.size()))
        return nullptr;
    return project.Stages[size_t(number - 1)].get();
}

} // namespace ChunkIo

// XOR undoes itself, so reader and writer share this function: 0x41 with key byte 0x03 becomes
// 0x42, and 0x42 with 0x03 is 0x41 again.
void ScramblePassword(uint8_t* block, const std::array<uint8_t, 2>& fileKey) {
    for (int i = 0; i < 8; ++i)
        block[i] ^= fileKey[size_t(i % 2)];
}

namespace {

// A ChunkStagePicture's fixed fields, up to the stage it names. False, with the reason, for a
// chunk too short for them, a wrong tag or no such stage.
bool ReadStagePictureHead(ChunkInput& in, int64_t& number, Stage*& stage) {
    const uint32_t type = ChunkType::StagePicture;
    // The 12 bytes are the length field itself (4), the tag (4) and the stage number (4); only the
    // last two are still to be read.
    if (!CheckLength(in, type, 12))
        return false;
    uint8_t fixed[8];
    if (!ChunkIo::Read(in.device, fixed, 8))
        return ShortRead(in, type);
    if (std::memcmp(fixed, kJpegTag, 4) != 0)
        return Refuse(in, type, QStringLiteral("the tag is not \"JEPG\""));
    // GetBE32 returns a signed value; going through uint32_t keeps a number such as 0xFFFFFFFF at
    // 4294967295, not -1, in the lookup and in the reason.
    number = uint32_t(GetBE32(fixed + 4));
    stage = ChunkIo::StageNumbered(in.project, number);
    return stage || NoSuchStage(in, type, number);
}

QString StageOf(int64_t number) {
    return QStringLiteral("stage %1: ").arg(number);
}

QString NoPictureIn(int64_t number) {
    return QStringLiteral("stage %1 holds no readable JPEG picture").arg(number);
}

} // namespace

bool ReadStagePictureChunk(ChunkInput& in) {
    const uint32_t type = ChunkType::StagePicture;
    int64_t number = 0;
    Stage* stage = nullptr;
    if (!ReadStagePictureHead(in, number, stage))
        return false;
    QByteArray jpeg;
    if (!ReadPicturePayload(in, type, qint64(in.length) - 12, jpeg))
        return false;
    JpegSize2D dims;
    if (!TakePictureCost(in, type, StageOf(number), NoPictureIn(number), jpeg, dims))
        return false;
    // The queue takes over the bytes. When it returns false, the failure is held there and
    // in.reason stays as it was.
    return in.pictures.AddStagePicture(in.offset,
                                       TypeName(type) + QStringLiteral(": ") + StageOf(number),
                                       *stage, std::move(jpeg), dims);
}

bool ReadStagePictureBytes(ChunkInput& in, int64_t wanted, StagePictureBytes& out) {
    const uint32_t type = ChunkType::StagePicture;
    int64_t number = 0;
    Stage* stage = nullptr;
    if (!ReadStagePictureHead(in, number, stage))
        return false;
    const qint64 payload = qint64(in.length) - 12;
    if (number != wanted) {
        // Skipping the payload leaves the device at the next chunk head, as a full read would.
        // Neither the picture's header nor the budget is touched, and out keeps what it had.
        if (!in.device.seek(in.device.pos() + payload))
            return ShortRead(in, type);
        return true;
    }
    QByteArray jpeg;
    if (!ReadPayload(in, type, payload, jpeg))
        return false;
    JpegSize2D dims;
    if (!TakePictureCost(in, type, StageOf(number), NoPictureIn(number), jpeg, dims))
        return false;
    // Set only after every check has passed, so a refused chunk leaves out unchanged. A later
    // chunk for the same stage replaces an earlier one.
    out.jpeg = std::move(jpeg);
    out.size = dims;
    out.offset = in.offset;
    out.found = true;
    return true;
}

bool ReadStageTextChunk(ChunkInput& in) {
    const uint32_t type = ChunkType::StageText;
    if (!CheckLength(in, type, 8))
        return false;
    uint8_t fixed[4];
    if (!ChunkIo::Read(in.device, fixed, 4))
        return ShortRead(in, type);
    const int64_t number = uint32_t(GetBE32(fixed));
    Stage* stage = ChunkIo::StageNumbered(in.project, number);
    if (!stage)
        return NoSuchStage(in, type, number);
    QByteArray text;
    if (!ReadPayload(in, type, qint64(in.length) - 8, text))
        return false;
    // The conversion also cuts the text at its first zero byte. The whole payload has been read by
    // then, so the device still stands at the next chunk.
    CrToCrLf(text);
    stage->SetStageText(text);
    return true;
}

bool ReadActionTextChunk(ChunkInput& in) {
    const uint32_t type = ChunkType::ActionText;
    if (!CheckLength(in, type, 16))
        return false;
    uint8_t fixed[12];
    if (!ChunkIo::Read(in.device, fixed, 12))
        return ShortRead(in, type);
    // The first two bytes, where the writer puts the action's 1-based index, are not looked at.
    // The stage number here is 16 bits wide, not 32 as in the other stage chunks.
    const int64_t number = GetBE16(fixed + 2);
    // The file stores top, left, bottom, right, while Rect takes left, top, right, bottom, hence
    // the crossed offsets. Coordinates are read as unsigned, 0 to 65535.
    const Rect rect{GetBE16(fixed + 6), GetBE16(fixed + 4), GetBE16(fixed + 10), GetBE16(fixed + 8)};
    Stage* stage = ChunkIo::StageNumbered(in.project, number);
    if (!stage)
        return NoSuchStage(in, type, number);
    QByteArray text;
    if (!ReadPayload(in, type, qint64(in.length) - 16, text))
        return false;
    CrToCrLf(text);
    stage->AddLoadedAction(text, rect);
    return true;
}

bool ReadAboutPictureChunk(ChunkInput& in) {
    const uint32_t type = ChunkType::AboutPicture;
    if (!CheckLength(in, type, 20))
        return false;
    uint8_t fixed[16];
    if (!ChunkIo::Read(in.device, fixed, 16))
        return ShortRead(in, type);
    if (std::memcmp(fixed, kJpegTag, 4) != 0)
        return Refuse(in, type, QStringLiteral("the tag is not \"JEPG\""));
    // The last eight fixed bytes, where the writer puts height and width, are not used: the
    // dimensions come from the JPEG header.
    const uint32_t flags = uint32_t(GetBE32(fixed + 4));
    QByteArray jpeg;
    if (!ReadPicturePayload(in, type, qint64(in.length) - 20, jpeg))
        return false;
    JpegSize2D dims;
    if (!TakePictureCost(in, type, {}, QStringLiteral("no readable JPEG picture"), jpeg, dims))
        return false;
    return in.pictures.AddAboutPicture(in.offset, TypeName(type) + QStringLiteral(": "),
                                       std::move(jpeg), flags, dims);
}

bool ReadAboutTextChunk(ChunkInput& in) {
    const uint32_t type = ChunkType::AboutText;
    if (!CheckLength(in, type, 12))
        return false;
    uint8_t fixed[8];
    // These eight bytes are read only to bring the device to the text; their values are ignored.
    if (!ChunkIo::Read(in.device, fixed, 8))
        return ShortRead(in, type);
    QByteArray text;
    if (!ReadPayload(in, type, qint64(in.length) - 12, text))
        return false;
    CrToCrLf(text);
    in.project.Settings.SetAboutText(text);
    return true;
}

bool ReadUrlChunk(ChunkInput& in) {
    const uint32_t type = ChunkType::Url;
    if (!CheckLength(in, type, 8))
        return false;
    uint8_t fixed[4];
    if (!ChunkIo::Read(in.device, fixed, 4))
        return ShortRead(in, type);
    QByteArray url;
    if (!ReadPayload(in, type, qint64(in.length) - 8, url))
        return false;
    CrToCrLf(url); // also ends the URL at its terminating zero
    in.project.Settings.SetUrl(url);
    return true;
}

bool ReadPasswordChunk(ChunkInput& in) {
    // The length field is not used: the payload is always 12 bytes.
    uint8_t fixed[kPasswordPayload];
    if (!ChunkIo::Read(in.device, fixed, kPasswordPayload))
        return ShortRead(in, ChunkType::Password);
    // After two unused bytes come the password's size and then the 8-byte scrambled block.
    const int p = GetBE16(fixed + 2);
    uint8_t* block = fixed + 4;
    ScramblePassword(block, in.project.FileKey);
    // With a size above the limit the password in the settings is left as it was, and the chunk
    // still counts as read.
    if (p <= FileSettings::kMaxPasswordBytes) {
        const auto* bytes = reinterpret_cast<const char*>(block);
        // The password ends after p bytes or at the first zero, whichever comes first. It must be
        // unscrambled before this, or the zero would not be recognized.
        in.project.Settings.SetPassword(QByteArray(bytes, qsizetype(strnlen(bytes, size_t(p)))));
    }
    return true;
}

bool WriteStagePictureChunk(const Stage& stage, QIODevice& device, int position) {
    const QByteArray& jpeg = stage.JpegData();
    uint32_t length = 0;
    // A stage without a picture is a failure here, whereas the text writers treat missing text as
    // nothing to write. A picture of 1000 bytes gives length 1012 and a chunk of 1016 bytes, as
    // the type is not counted.
    if (jpeg.isEmpty() || !LengthFor(jpeg.size(), 12, length))
        return false;
    uint8_t fixed[16];
    PutHead(fixed, ChunkType::StagePicture, length);
    std::memcpy(fixed + 8, kJpegTag, 4);
    PutBE32(fixed + 12, uint32_t(position + 1));
    // The picture belongs to the stage, not to this function, so a collector may just point to it;
    // the stage must keep it unchanged until the collector's Finish.
    return ChunkIo::Write(device, fixed, 16) &&
           ChunkIo::WriteKept(device, jpeg.constData(), jpeg.size());
}

bool WriteStageTextChunk(const Stage& stage, QIODevice& device, int position) {
    if (stage.StageText().isEmpty())
        return true;
    // Works on a copy, so the stage keeps its CR LF text. The length is taken after the LFs are
    // gone: "a", CR, LF, "b" shrinks from 4 bytes to 3 and gives length 11.
    QByteArray text = stage.StageText();
    RemoveLf(text);
    uint32_t length = 0;
    if (!LengthFor(text.size(), 8, length))
        return false;
    uint8_t fixed[12];
    PutHead(fixed, ChunkType::StageText, length);
    PutBE32(fixed + 8, uint32_t(position + 1));
    // The text is a local copy that dies on return, so it must go through Write; WriteKept could
    // leave a collector pointing to freed memory.
    return ChunkIo::Write(device, fixed, 12) && ChunkIo::Write(device, text.constData(), text.size());
}

bool WriteActionTextChunks(const Stage& stage, QIODevice& device, int position) {
    const auto& actions = stage.ActionTexts();
    for (size_t i = 0; i < actions.size(); ++i) {
        QByteArray text = actions[i]->GetText();
        RemoveLf(text);
        uint32_t length = 0;
        if (!LengthFor(text.size(), 16, length))
            return false;
        const Rect& r = actions[i]->GetRect();
        uint8_t fixed[20];
        PutHead(fixed, ChunkType::ActionText, length);
        PutBE16(fixed + 8, uint32_t(i + 1));
        PutBE16(fixed + 10, uint32_t(position + 1));
        PutBE16(fixed + 12, uint32_t(r.top));
        PutBE16(fixed + 14, uint32_t(r.left));
        PutBE16(fixed + 16, uint32_t(r.bottom));
        PutBE16(fixed + 18, uint32_t(r.right));
        // A failure ends the loop with the chunks of earlier actions already written.
        if (!ChunkIo::Write(device, fixed, 20) ||
            !ChunkIo::Write(device, text.constData(), text.size()))
            return false;
    }
    return true;
}

bool WriteAboutPictureChunk(const FileSettings& settings, QIODevice& device) {
    const QByteArray& jpeg = settings.AboutJpeg();
    if (jpeg.isEmpty())
        return true;
    uint32_t length = 0;
    if (!LengthFor(jpeg.size(), 20, length))
        return false;
    // Zeroed first because bytes 16 to 19 are not set below and would otherwise carry stack
    // contents into the file.
    uint8_t fixed[24] = {};
    PutHead(fixed, ChunkType::AboutPicture, length);
    std::memcpy(fixed + 8, kJpegTag, 4);
    PutBE32(fixed + 12, settings.AppearFlags());
    PutBE16(fixed + 20, uint32_t(settings.AboutHeight()));
    PutBE16(fixed + 22, uint32_t(settings.AboutWidth()));
    return ChunkIo::Write(device, fixed, 24) && ChunkIo::Write(device, jpeg.constData(), jpeg.size());
}

bool WriteAboutTextChunk(const FileSettings& settings, QIODevice& device) {
    if (settings.AboutText().isEmpty())
        return true;
    QByteArray text = settings.AboutText();
    RemoveLf(text);
    uint32_t length = 0;
    if (!LengthFor(text.size(), 12, length))
        return false;
    uint8_t fixed[16] = {};
    PutHead(fixed, ChunkType::AboutText, length);
    return ChunkIo::Write(device, fixed, 16) && ChunkIo::Write(device, text.constData(), text.size());
}

bool WriteUrlChunk(const FileSettings& settings, QIODevice& device) {
    if (settings.URL().isEmpty())
        return true;
    // The reader turns CR into CR LF, so the LFs go here as for every other text; otherwise each
    // save and open would add one more LF after every CR.
    QByteArray url = settings.URL();
    RemoveLf(url);
    uint32_t length = 0;
    // The 9 bytes are the length field, four zero bytes and the URL's terminating zero. A URL of
    // 10 bytes gives length 19, from which the reader takes 19 - 8 = 11 bytes, zero included.
    if (!LengthFor(url.size(), 9, length))
        return false;
    uint8_t fixed[12] = {};
    PutHead(fixed, ChunkType::Url, length);
    // The URL with its terminating zero in one write; QByteArray keeps a zero after its data.
    return ChunkIo::Write(device, fixed, 12) && ChunkIo::Write(device, url.constData(), url.size() + 1);
}

bool WritePasswordChunk(const FileSettings& settings, QIODevice& device,
                        const std::array<uint8_t, 2>& fileKey) {
    const QByteArray& password = settings.Password();
    // A password longer than the limit is cut, and the stored size is that of the cut one.
    const int p = int(std::min<qsizetype>(password.size(), FileSettings::kMaxPasswordBytes));
    uint8_t chunk[20] = {};
    PutHead(chunk, ChunkType::Password, 12);
    PutBE16(chunk + 10, uint32_t(p));
    // The order matters: filler first, then the password over its start, then the scrambling of
    // all 8 bytes, since the reader unscrambles the whole block before it applies the size.
    std::memset(chunk + 12, 0x52, 8);
    std::memcpy(chunk + 12, password.constData(), size_t(p));
    ScramblePassword(chunk + 12, fileKey);
    return ChunkIo::Write(device, chunk, 20);
}
