// The control's persisted stream: IPersistStreamInit::Load of hostile bytes, then one request a
// host makes of a loaded control (a failed load may have changed the control already).
//
// Input: one request byte (low three bits: 0 the data object's metafile picture, 1 drawing into
// an enhanced metafile over the extent, 2 drawing into a raster context over the extent, 3 the
// Picture property, 4 clipboard and actual attributes, 5 file exports, 6 save and load into a
// second control, 7 all of them; the high bits choose the export types), then the stream.
#include "ControlHarness.h"
#include "FuzzInput.h"

#include <quarry/StreamTestHelpers.h>
#include <quarry/clipboard/Clipboard.h>
#include <quarry/com/Streams.h>

#include <vector>

namespace {

using namespace quarry::fuzz;

// Saves the control and loads the bytes into a second control, which then draws its picture.
void SaveAndReload(IPDF417Control* control) {
    ComPtr<IPersistStreamInit> persist(Query<IPersistStreamInit>(control, IID_IPersistStreamInit));
    ComPtr<IStream> saved;
    if (!persist.Get() || FAILED(CreateStreamOnHGlobal(nullptr, TRUE, saved.Receive())))
        return;
    ULARGE_INTEGER size{};
    persist->GetSizeMax(&size);
    persist->IsDirty();
    if (FAILED(persist->Save(saved.Get(), TRUE)))
        return;
    LARGE_INTEGER start{};
    saved->Seek(start, STREAM_SEEK_SET, nullptr);
    ComPtr<IPDF417Control> copy(CreateControl());
    ComPtr<IPersistStreamInit> copyPersist(
        copy.Get() ? Query<IPersistStreamInit>(copy.Get(), IID_IPersistStreamInit) : nullptr);
    if (copyPersist.Get() && SUCCEEDED(copyPersist->Load(saved.Get())))
        RequestDataPicture(copy.Get(), CF_METAFILEPICT, TYMED_MFPICT);
}

void MakeRequest(IPDF417Control* control, int request, int variant) {
    SIZEL extent{};
    if (ComPtr<IOleObject> object(Query<IOleObject>(control, IID_IOleObject)); object.Get())
        object->GetExtent(DVASPECT_CONTENT, &extent);
    const RECTL bounds{0, 0, extent.cx, extent.cy};
    const bool all = request == 7;
    if (all || request == 0)
        RequestDataPicture(control, CF_METAFILEPICT, TYMED_MFPICT);
    if (all || request == 1)
        DrawControl(control, DrawTarget::EnhancedMetafile, bounds);
    if (all || request == 2)
        DrawControl(control, DrawTarget::Raster, bounds);
    if (all || request == 3)
        RequestPicture(control);
    if (all || request == 4)
        CopyAndMeasure(control);
    if (all || request == 5)
        ExportFiles(control, variant % 4, variant / 4 % 4, variant / 16);
    if (all || request == 6)
        SaveAndReload(control);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput input(data, size);
    const uint8_t selector = input.Byte();
    ComPtr<IStream> stream(quarry::testsupport::StreamFromBytes(input.Rest()));
    ComPtr<IPDF417Control> control(CreateControl());
    if (!stream.Get() || !control.Get())
        return 0;
    // The host that loads a page marks the control as holding untrusted data, as it registers.
    if (ComPtr<IObjectSafety> safety(Query<IObjectSafety>(control.Get(), IID_IObjectSafety)); safety.Get())
        safety->SetInterfaceSafetyOptions(IID_IPersistStreamInit, INTERFACESAFE_FOR_UNTRUSTED_DATA,
                                          INTERFACESAFE_FOR_UNTRUSTED_DATA);
    ComPtr<IPersistStreamInit> persist(Query<IPersistStreamInit>(control.Get(), IID_IPersistStreamInit));
    if (persist.Get())
        persist->Load(stream.Get());
    MakeRequest(control.Get(), selector & 7, selector >> 3);
    return 0;
}
