// Texture lists: the list itself, loose image files, the container loads of
// Textures1.qvx and Textures2.qvx, the texture swap around a race and the
// start-up loading screen's pictures (the gui draws the screen). Containers
// are read whole through BinaryReader and record by record, so no count
// reserves anything ahead of the bytes: every record's length is checked
// against the bytes left, and the first record that is not there, or broken,
// ends the load with what was loaded so far.
#include "engine/QV7_TextureList.h"

#include "engine/LoadProgress.h"
#include "engine/QV7_Engine.h"
#include "engine/QV7_Scene.h"
#include "platform/d3dx/D3DXTexture.h"
#include "platform/io/BinaryReader.h"
#include "shell/QV7_Logger.h"
#include "shell/QV7_Windows.h"

#include <algorithm>
#include <vector>

QV7_TextureList* g_textureList = nullptr;
QV7_TextureList* g_menuTextures = nullptr;
// No constructor sets this global, but a list of any role clears it on destruction if it points at
// that list.
QV7_TextureList* g_itemTextures = nullptr;

namespace
{
// One container record: its ID and a window on its image bytes inside the reader.
struct ContainerRecord
{
    int32_t id = -1;
    // Points into the reader's buffer and nothing is copied, so it is usable only while the
    // BinaryReader that filled it lives.
    const uint8_t* bytes = nullptr;
    uint32_t length = 0;
};

// Reads the next record's ID; false (logged when the file is broken) when
// there is none. The ID stays -1 when its read fails, as the loaders expect.
bool ReadRecordId(BinaryReader& file, const std::string& path, ContainerRecord& record)
{
    // Cleared first so that a failed read keeps no bytes or length from the previous record.
    record = {};
    // A clean end of file is not an error: the uncounted loops stop here without logging.
    if (file.AtEnd())
        return false;
    record.id = file.ReadInt32();
    if (file.Failed())
    {
        record.id = -1;
        QV7_Logger::Log(g_logger, "Error: Texture File %s is broken at offset %d", path.c_str(),
                        int(file.Position()));
        return false;
    }
    return true;
}

// As ReadRecordId, for a record the count promises: the end of the file is a
// broken file too.
bool ReadCountedRecordId(BinaryReader& file, const std::string& path, ContainerRecord& record)
{
    if (ReadRecordId(file, path, record))
        return true;
    // ReadRecordId has already logged a failed read, so only the silent end-of-file case is logged
    // here and each break is reported once.
    if (!file.Failed())
        QV7_Logger::Log(g_logger, "Error: Texture File %s is broken at offset %d", path.c_str(),
                        int(file.Position()));
    return false;
}

// Reads the record's length and takes its bytes; false, logged, when the
// length runs past the end of the file.
bool ReadRecordBytes(BinaryReader& file, const std::string& path, ContainerRecord& record)
{
    // Taken before the length is read, so the log points at the record's length field rather than
    // past it.
    const size_t start = file.Position();
    record.length = file.ReadUInt32();
    // The check against Remaining comes before any bytes are taken; e.g. with 100 bytes left, a
    // length of 200 fails here.
    if (file.Failed() || record.length > file.Remaining())
    {
        // Marks the reader failed even when the length itself read fine, so later Failed checks
        // see the break.
        file.Fail();
        QV7_Logger::Log(g_logger, "Error: Texture File %s is broken at offset %d", path.c_str(), int(start));
        return false;
    }
    // The window starts just after the length field; Skip then moves past the image, so the next
    // read lands on the following record's ID.
    record.bytes = file.Data() + file.Position();
    file.Skip(record.length);
    return true;
}

// Textures1.qvx's record count; 0, logged, when it cannot be read or is negative.
// A count larger than the records present is only found at the first missing one.
int32_t ReadRecordCount(BinaryReader& file, const std::string& path)
{
    const int32_t count = file.ReadInt32();
    if (!file.Failed() && count >= 0)
        return count;
    // The count is the first field read after opening, hence offset 0.
    QV7_Logger::Log(g_logger, "Error: Texture File %s is broken at offset %d", path.c_str(), 0);
    return 0;
}

HRESULT CreateFromRecord(const ContainerRecord& record, D3DFORMAT format, TextureRecord& target)
{
    // Any texture the target already holds is released before it is recreated; the ID and flag are
    // kept.
    target.Release();
    // Zero sizes and mip levels with D3DX_DEFAULT filters take the image's own dimensions into the
    // managed pool; the dimensions land in m_Info, which LogTextureLoaded prints.
    return D3DXCreateTextureFromFileInMemoryEx(g_device, record.bytes, record.length, 0, 0, 0, 0, format,
                                               D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, &target.m_Info,
                                               nullptr, &target.m_Texture);
}

void LogTextureLoaded(const TextureRecord& record)
{
    QV7_Logger::Log(g_logger, "Info: Texture Loaded Compile ID: %d, size %d x %d", int32_t(record.m_CompileId),
                    int(record.m_Info.Width), int(record.m_Info.Height));
}

// Turns the failure codes that texture creation commonly returns into a log line; any other code
// reads as unknown.
const char* ResultLine(HRESULT result)
{
    switch (result)
    {
    case E_OUTOFMEMORY:
        return "ERROR INFO: Direct3D could not allocate sufficient memory to complete the call.";
    case D3DERR_OUTOFVIDEOMEMORY:
        return "ERROR INFO: Direct3D does not have enough display memory to perform the operation.";
    case D3DERR_NOTAVAILABLE:
        return "ERROR INFO: This device does not support the queried technique.";
    case D3DERR_INVALIDCALL:
        return "ERROR INFO: The method call is invalid. For example, a method's parameter may have an invalid value.";
    case D3DXERR_INVALIDDATA:
        return "ERROR INFO: The data is invalid.";
    default:
        return "ERROR INFO: Unknown";
    }
}

// A null or empty ID array matches nothing, so the loaders still walk the file but load no
// texture.
bool Contains(const int32_t* ids, int idCount, int32_t id)
{
    return ids && idCount > 0 && std::find(ids, ids + idCount, id) != ids + idCount;
}

bool OpenContainer(BinaryReader& file, const std::string& path, const char* openError)
{
    if (file.OpenFile(path))
        return true;
    // openError is a printf format whose only argument is the path.
    QV7_Logger::Log(g_logger, openError, path.c_str());
    return false;
}

// Map textures are compressed on low detail when the device takes DXT5.
D3DFORMAT MapTextureFormat()
{
    // Without settings the 32-bit format is used; compression is tried only at detail 3 or below
    // and when high-resolution textures are not forced.
    const GameSettings* settings = g_windowsData ? &g_windowsData->m_Settings : nullptr;
    if (!settings || settings->Detail > 3 || settings->force_HighResTextures == 1)
        return D3DFMT_A8R8G8B8;
    QV7_Logger::Log(g_logger, "INFO: Trying to use Compressed Textures");
    IDirect3D9* direct3D = g_engine ? g_engine->m_Direct3D : nullptr;
    // Asks whether the first adapter's HAL device takes DXT5 textures with the desktop's format;
    // without an engine or a Direct3D object the uncompressed format stays.
    if (direct3D && SUCCEEDED(direct3D->CheckDeviceFormat(0, D3DDEVTYPE_HAL, g_engine->m_DesktopMode.Format, 0,
                                                          D3DRTYPE_TEXTURE, D3DFMT_DXT5)))
    {
        QV7_Logger::Log(g_logger, "INFO: Loading as compressed Texture");
        return D3DFMT_DXT5;
    }
    QV7_Logger::Log(g_logger, "INFO: Can't load as Compressed Texture");
    return D3DFMT_A8R8G8B8;
}
} // namespace

TextureRecord::~TextureRecord() { Release(); }

void TextureRecord::Release()
{
    // The scene is told while the pointer still names a live texture.
    if (m_Texture && g_scene)
        g_scene->ForgetTexture(m_Texture);
    if (m_Texture)
        m_Texture->Release();
    // Nulling the pointer makes a repeated Release, such as the destructor's after an explicit
    // one, do nothing.
    m_Texture = nullptr;
}

// A Plain list publishes nothing; a new list of a published role overwrites the global that role
// already set.
QV7_TextureList::QV7_TextureList(TextureListRole role) : m_Role(role)
{
    if (role == TextureListRole::LoadingScreen)
        g_textureList = this;
    else if (role == TextureListRole::Menu)
        g_menuTextures = this;
}

QV7_TextureList::~QV7_TextureList()
{
    // Each global is cleared only if it still points here, so destroying a list that was replaced
    // leaves the newer one published.
    if (g_textureList == this)
        g_textureList = nullptr;
    if (g_menuTextures == this)
        g_menuTextures = nullptr;
    if (g_itemTextures == this)
        g_itemTextures = nullptr;
    FreeAll();
}

void QV7_TextureList::Init()
{
    FreeAll();
    m_Logo1 = m_Logo2 = m_LoadingPicture = m_ProgressBar = nullptr;
    std::fill(std::begin(m_Kept), std::end(m_Kept), nullptr);
}

void QV7_TextureList::Destroy() { FreeAll(); }

void QV7_TextureList::FreeAll()
{
    m_Records.Clear();
    // The designated records were among the deleted ones.
    m_Logo1 = m_Logo2 = m_LoadingPicture = m_ProgressBar = nullptr;
    std::fill(std::begin(m_Kept), std::end(m_Kept), nullptr);
}

TextureRecord* QV7_TextureList::At(int index) const
{
    // The unsigned casts turn a negative index into a huge one, so one comparison rejects both
    // ends; e.g. -1 becomes 0xFFFFFFFF and gives null.
    return unsigned(index) < unsigned(m_Records.Count()) ? m_Records[index] : nullptr;
}

TextureRecord* QV7_TextureList::FindByCompileId(uint32_t id) const
{
    // A linear scan in list order, so among duplicate IDs the earliest appended record wins.
    for (TextureRecord* record : m_Records)
        if (record->m_CompileId == id)
            return record;
    return nullptr;
}

TextureRecord* QV7_TextureList::Append() { return m_Records.Add(); }

void QV7_TextureList::Remove(TextureRecord* record)
{
    if (!record)
        return;
    const int index = m_Records.IndexOf(record);
    if (index < 0)
    {
        m_Records.Delete(record); // logs the absent record and changes nothing
        return;
    }
    // Going through RemoveAt nulls any designated pointer to the record before it is deleted.
    RemoveAt(index);
}

void QV7_TextureList::RemoveAt(int index)
{
    TextureRecord* record = At(index);
    if (!record)
        return;
    // A record can be designated more than once, so every slot is checked and each one naming the
    // record is nulled before deletion.
    for (TextureRecord** designated : {&m_Logo1, &m_Logo2, &m_LoadingPicture, &m_ProgressBar, &m_Kept[0],
                                       &m_Kept[1], &m_Kept[2]})
        if (*designated == record)
            *designated = nullptr;
    m_Records.DeleteAt(index);
}

TextureRecord* QV7_TextureList::Load(const std::string& path)
{
    QV7_Logger::Log(g_logger, "Loading: '%s'", path.c_str());
    // The record is appended first so that D3DX writes straight into its info and texture fields;
    // on failure it is removed again.
    TextureRecord* record = Append();
    const HRESULT result =
        D3DXCreateTextureFromFileExA(g_device, path.c_str(), 0, 0, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                     D3DX_DEFAULT, D3DX_DEFAULT, 0, &record->m_Info, nullptr, &record->m_Texture);
    if (SUCCEEDED(result))
        return record;
    QV7_Logger::Log(g_logger, "Loading Texture: ERROR while loading Texture with FileName: '%s'", path.c_str());
    QV7_Logger::Log(g_logger, "%s", ResultLine(result));
    Remove(record);
    return nullptr;
}

IDirect3DTexture9* LoadTextureFromFile(const std::string& path)
{
    IDirect3DTexture9* texture = nullptr;
    // The same creation as Load, but the texture goes to the caller and its image info is not
    // kept.
    if (FAILED(D3DXCreateTextureFromFileExA(g_device, path.c_str(), 0, 0, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                            D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr, &texture)))
        return nullptr;
    return texture;
}

void LoadLoadingScreen(QV7_TextureList& list, const std::string& dataDir)
{
    // A file that fails leaves its pointer null, and the other three still load.
    list.m_Logo1 = list.Load(dataDir + "ldat1.gfx");
    list.m_Logo2 = list.Load(dataDir + "ldat2.gfx");
    list.m_LoadingPicture = list.Load(dataDir + "ldat3.gfx");
    list.m_ProgressBar = list.Load(dataDir + "ldat4.gfx");
}

// ---- the menu list ----

void CreateMenuTextureList()
{
    // The new list is reachable only through g_menuTextures, which its constructor sets; a call
    // while a menu list exists does nothing.
    if (!g_menuTextures)
        new QV7_TextureList(TextureListRole::Menu);
}

// The destructor clears g_menuTextures, so creating and destroying can be repeated; with no menu
// list this deletes null.
void DestroyMenuTextureList() { delete g_menuTextures; }

TextureRecord* QV7_TextureList::FindMenuTexture(uint32_t id)
{
    // Static, so the menu list is reached through the global whatever list it is called on.
    return g_menuTextures ? g_menuTextures->FindByCompileId(id) : nullptr;
}

void QV7_TextureList::LoadMenuTextures(const std::string& path, QV7_Collection<int>& wanted, LoadProgress* progress)
{
    BinaryReader file;
    // Nothing loads without a menu list to fill, even when the file opens.
    if (!OpenContainer(file, path, "Error: Binary Texture File Load Open Error %s") || !g_menuTextures)
        return;
    // Removes later duplicates, scanning from the back so that deleting index i does not shift the
    // indices still to be visited; the first occurrence stays. E.g. {5, 7, 5} becomes {5, 7}.
    for (int i = wanted.Count() - 1; i >= 1; --i)
        for (int j = 0; j < i; ++j)
            if (*wanted[j] == *wanted[i])
            {
                wanted.DeleteAt(i);
                break;
            }
    // The IDs copied into a plain array, the form Contains takes.
    std::vector<int32_t> ids;
    for (int* id : wanted)
        ids.push_back(*id);

    const int32_t count = ReadRecordCount(file, path);
    int loaded = 0;
    // Runs to the count or to the first broken record, even after every wanted ID has been found.
    for (int32_t i = 0; i < count; ++i)
    {
        ContainerRecord record;
        if (!ReadCountedRecordId(file, path, record) || !ReadRecordBytes(file, path, record))
            return;
        // The record's bytes have already been skipped, so an unwanted record is never decoded.
        if (!Contains(ids.data(), int(ids.size()), record.id))
            continue;
        // A record is appended even when creation fails, keeping its ID with a null texture, which
        // ReloadMenuTextures then tries to create.
        TextureRecord* target = g_menuTextures->Append();
        target->m_CompileId = uint32_t(record.id);
        CreateFromRecord(record, D3DFMT_A8R8G8B8, *target);
        LogTextureLoaded(*target);
        ++loaded;
        if (progress)
            progress->Advance(loaded, int(ids.size()));
    }
}

void QV7_TextureList::ReleaseUnused()
{
    if (!g_menuTextures)
        return;
    // Flag-0 records lose their texture but keep their place and ID, which ReloadMenuTextures uses
    // to pair them with the file again.
    for (TextureRecord* record : g_menuTextures->m_Records)
        if (record->m_Flag == 0 && record->m_Texture)
            record->Release();
}

void QV7_TextureList::ReloadMenuTextures(const std::string& path, LoadProgress* progress)
{
    BinaryReader file;
    if (!OpenContainer(file, path, "Error: Binary Texture File Load Open Error %s") || !g_menuTextures)
        return;
    QV7_TextureList& list = *g_menuTextures;
    const int32_t count = ReadRecordCount(file, path);
    if (progress)
        progress->Start(list.Count());
    int next = 0;
    // Pairs file records with list records in order, and next moves only on a match, so the list
    // must hold its IDs in file order, as LoadMenuTextures appends them. E.g. list {3, 9} and file
    // 1, 3, 5, 9: 1 is skipped, 3 pairs with 0, 5 is skipped, 9 pairs with 1.
    for (int32_t i = 0; i < count && next < list.Count(); ++i)
    {
        ContainerRecord record;
        if (!ReadCountedRecordId(file, path, record) || !ReadRecordBytes(file, path, record))
            return;
        // next is below Count here, so At never returns null.
        TextureRecord& target = *list.At(next);
        if (uint32_t(record.id) != target.m_CompileId)
            continue;
        // Records kept through the race still have their texture and are only counted.
        if (!target.m_Texture)
        {
            CreateFromRecord(record, D3DFMT_A8R8G8B8, target);
            LogTextureLoaded(target);
        }
        ++next;
        if (progress)
            progress->Advance(next, list.Count());
    }
}

// ---- the item database's and the race map's lists ----

void QV7_TextureList::LoadBuggyTextures(const std::string& path, const int32_t* ids, int idCount,
                                        LoadProgress* progress)
{
    QV7_Logger::Log(g_logger, "Info: Loading Buggy Textures");
    BinaryReader file;
    if (!OpenContainer(file, path, "Error: Binary Map Texture File Open Error %s"))
        return;
    int loaded = 0;
    ContainerRecord record;
    // Textures2.qvx has no count: records run to the end of the file, and a clean end stops the
    // loop without a log.
    while (ReadRecordId(file, path, record) && ReadRecordBytes(file, path, record))
    {
        if (!Contains(ids, idCount, record.id))
            continue;
        TextureRecord* target = Append();
        target->m_CompileId = uint32_t(record.id);
        CreateFromRecord(record, D3DFMT_A8R8G8B8, *target);
        LogTextureLoaded(*target);
        ++loaded;
        if (progress)
            progress->Advance(loaded, idCount);
    }
    QV7_Logger::Log(g_logger, "Info: Buggy Textures Loaded");
}

void QV7_TextureList::LoadMapTextures(const std::string& listPath, const std::string& containerPath,
                                      LoadProgress* progress)
{
    QV7_Logger::Log(g_logger, "Info: Loading Map Textures");
    BinaryReader idFile;
    if (!OpenContainer(idFile, listPath, "Error: Binary Map Texture File LIST Open Error %s"))
        return;
    // The IDs are taken one by one: a count larger than the list keeps the IDs
    // that are there, and their textures load.
    const int32_t idCount = idFile.ReadInt32();
    std::vector<int32_t> ids;
    // Stops at the first failed read, so ids holds exactly the IDs read in full; a negative count
    // reads none.
    for (int32_t i = 0; i < idCount && !idFile.Failed(); ++i)
    {
        const int32_t id = idFile.ReadInt32();
        if (!idFile.Failed())
            ids.push_back(id);
    }
    // The list is logged as broken, but the IDs it gave still load their textures.
    if (idFile.Failed() || idCount < 0)
        QV7_Logger::Log(g_logger, "Error: Texture List File %s is broken after %d IDs", listPath.c_str(),
                        int(ids.size()));

    if (progress)
        progress->Start(int(ids.size()));
    int loaded = 0;
    BinaryReader file;
    // A container that fails to open leaves the list untouched and still ends with the closing log
    // line.
    if (OpenContainer(file, containerPath, "Error: Binary Map Texture File Open Error %s"))
    {
        ContainerRecord record;
        while (ReadRecordId(file, containerPath, record) && ReadRecordBytes(file, containerPath, record))
        {
            if (!Contains(ids.data(), int(ids.size()), record.id))
                continue;
            TextureRecord* target = Append();
            target->m_CompileId = uint32_t(record.id);
            // MapTextureFormat runs again, with its log lines, for each record that loads.
            CreateFromRecord(record, MapTextureFormat(), *target);
            LogTextureLoaded(*target);
            ++loaded;
            if (progress)
                progress->Advance(loaded, int(ids.size()));
        }
    }
    QV7_Logger::Log(g_logger, "Info: Map Textures Loaded");
}

TextureRecord* QV7_TextureList::ReleaseBuggyTextures(TextureRecord* loadingPicture, TextureRecord* minimapPicture,
                                                     TextureRecord* minimapDotPicture)
{
    // The previous race's kept records are forgotten first, so a picture not passed this time is
    // not spared.
    std::fill(std::begin(m_Kept), std::end(m_Kept), nullptr);
    TextureRecord* const pictures[3] = {loadingPicture, minimapPicture, minimapDotPicture};
    for (TextureRecord* record : m_Records)
    {
        // Only swappable pictures (flag 1) are released, never the three passed in; a released
        // record keeps its place and ID.
        if (record->m_Flag != 1 || std::find(std::begin(pictures), std::end(pictures), record) != std::end(pictures))
            continue;
        record->Release();
    }
    for (int i = 0; i < 3; ++i)
        m_Kept[i] = pictures[i] && m_Records.IndexOf(pictures[i]) >= 0 ? pictures[i] : nullptr;
    // The loading picture, or null when it was not passed or is not in this list.
    return m_Kept[0];
}

void QV7_TextureList::ReloadBuggyTextures(const std::string& path, const int32_t* ids, int idCount)
{
    QV7_Logger::Log(g_logger, "Info: Loading Buggy Textures");
    BinaryReader file;
    if (!OpenContainer(file, path, "Error: Binary Map Texture File Open Error %s"))
        return;
    int next = 0;
    ContainerRecord record;
    while (ReadRecordId(file, path, record) && ReadRecordBytes(file, path, record))
    {
        if (!Contains(ids, idCount, record.id))
            continue;
        // Pairs by position: the list holds the wanted records in file order.
        TextureRecord* target = At(next++);
        // Slots that are not swappable or were kept through the race still hold their texture and
        // are skipped; next has already advanced, so the pairing stays aligned.
        if (!target || target->m_Flag != 1 || std::find(std::begin(m_Kept), std::end(m_Kept), target) != std::end(m_Kept))
            continue;
        target->m_CompileId = uint32_t(record.id);
        // A failure is logged, and the record keeps its place with no texture.
        if (FAILED(CreateFromRecord(record, D3DFMT_A8R8G8B8, *target)))
            QV7_Logger::Log(g_logger, "ERROR: Can't load texture with ID: %d", record.id);
        LogTextureLoaded(*target);
    }
    QV7_Logger::Log(g_logger, "Info: Buggy Textures Loaded");
}

void DeleteBuggyTexture(int32_t id)
{
    if (!g_itemTextures)
        return;
    // Only the first record with that ID is removed, and RemoveAt also nulls any designated
    // pointer to it.
    for (int i = 0; i < g_itemTextures->Count(); ++i)
        if (g_itemTextures->At(i)->m_CompileId == uint32_t(id))
        {
            g_itemTextures->RemoveAt(i);
            return;
        }
}
