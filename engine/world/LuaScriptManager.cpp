/*
 * Runs the engine's one Lua interpreter and the script classes loaded into it. The constructor
 * opens the state with the standard libraries, replaces math.random and math.randomseed with the
 * engine generator and binds do-nothing Debug output; the destructor unloads the classes and drops
 * the named tables before closing the state. loadAllScripts walks the path list in order, and
 * loadScriptFile reads, runs and checks one file, then stores its Update, Init, Deinit, Unload and
 * Awake globals in a name-ordered map. createScriptObject builds each component's instance table,
 * which the awake, init and deinit calls then pass to those functions, so classes must be loaded
 * first. Named tables sit in a list indexed by views of their own names, and failures are queued
 * as LuaExceptionEvents.
 */
#include "world/LuaScriptManager.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <iterator>
#include <new>
#include <utility>

#include "core/BaseEvent.h"
#include "core/EventManager.h"
#include "core/RC4Cipher.h"
#include "core/Random.h"
#include "core/ScriptEvents.h"
#include "luabridge/LuaException.h"
#include "luabridge/Namespace.h"
#include "window/Window.h"
#include "world/Engine.h"
#include "world/GameObject.h"
#include "world/LuaScriptComponent.h"
#include "world/ResourceManager.h"
#include "world/TransformComponent.h"

namespace Orva {

// Zero until a manager is constructed, which stores the hash of "LUA_EXCEPTION"; queueScriptError
// uses it both as the queue key and on the event.
std::uint32_t LuaScriptManager::LUASCRIPT_EXCEPTION_EVENT_CODE = 0;

namespace {

using luabridge::LuaRef;
using luabridge::detail::StackRestore;

// Kept past the state's close so that referencesLiveAtLastClose can still report it afterwards.
std::size_t liveAtLastClose = 0;

// "math.random" with Lua 5.3's rules and messages, over the engine generator: r is the draw
// over 32768, in [0, 1); a range [low, up] scales it by up - low + 1. The draw comes first,
// so a call with bad arguments still takes one.
int scriptRandom(lua_State* L)
{
    // Dividing by RANDOM_MAX + 1 keeps even the largest draw strictly below 1.0.
    double r = static_cast<double>(Orva::rand()) * (1.0 / (static_cast<double>(RANDOM_MAX) + 1.0));
    lua_Integer low = 0;
    lua_Integer up = 0;
    // The argument count picks the form: none returns the float itself, one gives [1, m], two give
    // [m, n]; three or more raise a Lua error, which does not return.
    switch (lua_gettop(L)) {
    case 0:
        lua_pushnumber(L, static_cast<lua_Number>(r));
        return 1;
    case 1:
        low = 1;
        up = luaL_checkinteger(L, 1);
        break;
    case 2:
        low = luaL_checkinteger(L, 1);
        up = luaL_checkinteger(L, 2);
        break;
    default:
        return luaL_error(L, "wrong number of arguments");
    }
    // luaL_argcheck raises a Lua error naming argument 1 when the check fails, so nothing below
    // runs for an empty or oversized interval.
    luaL_argcheck(L, low <= up, 1, "interval is empty");
    // Rejects a span whose width up - low would overflow lua_Integer; with a negative low, up may
    // exceed it by at most LUA_MAXINTEGER.
    luaL_argcheck(L, low >= 0 || up <= LUA_MAXINTEGER + low, 1, "interval too large");
    // The width plus one is computed in double so the + 1 cannot overflow; e.g. low 1, up 6 and r
    // 0.5 give 3.0, truncated to 3, plus low pushes 4.
    r *= static_cast<double>(up - low) + 1.0;
    lua_pushinteger(L, static_cast<lua_Integer>(r) + low);
    return 1;
}

// The seed is the number truncated to an integer and cut to 32 bits, as Lua does; a number
// beyond the integers (where Lua's conversion is undefined) seeds 0. One draw is discarded.
int scriptRandomSeed(lua_State* L)
{
    const lua_Number seed = luaL_checknumber(L, 1);
    constexpr lua_Number IntegerLimit = 9223372036854775808.0; // 2^63
    // NaN fails both comparisons and so also seeds 0; the bounds are exclusive because 2^63 itself
    // does not fit in int64.
    const bool representable = seed > -IntegerLimit && seed < IntegerLimit;
    // Going through int64 to uint32 keeps the low 32 bits: e.g. 4294967297.5 truncates to
    // 4294967297 and seeds 1, and -1 seeds 4294967295.
    Orva::srand(representable ? static_cast<std::uint32_t>(static_cast<std::int64_t>(seed)) : 0u);
    static_cast<void>(Orva::rand());
    return 0;
}

void replaceRandomFunctions(lua_State* L)
{
    // StackRestore puts the stack top back when it leaves scope, so the math table pushed below is
    // popped without an explicit pop.
    const StackRestore restore(L);
    lua_getglobal(L, "math");
    lua_pushcfunction(L, &scriptRandom);
    // lua_setfield pops the function, so math is back on top and sits at -2 again once the next
    // function is pushed.
    lua_setfield(L, -2, "random");
    lua_pushcfunction(L, &scriptRandomSeed);
    lua_setfield(L, -2, "randomseed");
}

// The first argument as tostring writes it; no argument reads as nil.
std::string firstArgumentText(lua_State* L)
{
    // Setting the top to 1 drops extra arguments and, with none, pushes nil, so index 1 always
    // exists for luaL_tolstring, which pushes the converted text.
    lua_settop(L, 1);
    std::size_t length = 0;
    const char* text = luaL_tolstring(L, 1, &length);
    // The copy is made before the pop because text points into the Lua string, which the stack no
    // longer holds afterwards.
    std::string result(text, length);
    lua_pop(L, 1);
    return result;
}

void bindPrintFunctions(lua_State* L, LuaScriptManager::PrintFunction print)
{
    // beginNamespace reuses an existing "Debug" table, so each call replaces the two functions in
    // place; setPrintFunction relies on this to switch targets.
    luabridge::Namespace debug = luabridge::getGlobalNamespace(L).beginNamespace("Debug");
    if (!print) {
        // With no target, both names are still bound to functions that do nothing, so scripts may
        // call them at any time.
        debug.addFunction("print", [] {}).addFunction("log", [] {});
        return;
    }
    // The function pointer is captured by value, so the binding keeps working after the caller's
    // argument is gone.
    const auto forward = [print](lua_State* state) { print(firstArgumentText(state)); };
    debug.addFunction("print", forward).addFunction("log", forward);
}

std::string exceptionEventMessage(const LuaExceptionEvent& event)
{
    // Gives registerException the text to show for a LuaExceptionEvent thrown through the
    // interpreter.
    return event.message;
}

int collectAll(lua_State* L)
{
    // Runs as the body of a protected call from collectGarbage, so an error raised while
    // collecting comes back through protectedCall.
    lua_gc(L, LUA_GCCOLLECT, 0);
    return 0;
}

// The interpreter names the chunk "@<path>", so its errors read "<path>:<line>: <message>";
// the slice after the path and its colon keeps "<line>: <message>". A path that Lua had to
// shorten does not occur: the whole text is kept.
std::string loadFailure(const std::string& path, const std::string& errorText)
{
    // A text that does not contain the path is kept whole.
    std::string slice = errorText;
    const std::size_t found = errorText.find(path);
    if (found != std::string::npos) {
        const std::size_t start = found + path.size() + 1;
        // A path ending the text puts start one past the end, where substr would throw, so the
        // tail becomes empty instead.
        slice = start < errorText.size() ? errorText.substr(start) : std::string();
    }
    return "Error when loading: " + path + "\n" + "Line " + slice + "\n";
}

// A failure message on one line: its lines joined by spaces, rules of dashes left out.
std::string oneLine(const std::string& message)
{
    std::string line;
    std::size_t start = 0;
    while (start < message.size()) {
        std::size_t end = message.find('\n', start);
        if (end == std::string::npos) {
            end = message.size();
        }
        const std::string part = message.substr(start, end - start);
        // Empty lines and lines made only of dashes are dropped; e.g. "A\n---\nB\n" becomes "A B".
        if (!part.empty() && part.find_first_not_of('-') != std::string::npos) {
            line += (line.empty() ? "" : " ") + part;
        }
        // Past the newline; at the last line end equals the size, so start goes one further and
        // ends the loop.
        start = end + 1;
    }
    return line;
}

} // namespace

LuaScriptManager::LuaScriptManager() : state_(luaL_newstate())
{
    // luaL_newstate returns null only when it cannot allocate, which is reported as bad_alloc.
    if (!state_) {
        throw std::bad_alloc();
    }
    // The destructor does not run for a constructor that throws, so any failure after the state
    // opens closes it here before rethrowing.
    try {
        luaL_openlibs(state_);
        replaceRandomFunctions(state_);
        // Output does nothing until setPrintFunction gives a target.
        bindPrintFunctions(state_, nullptr);
        // Thrown by bindings that find a bad script name: it crosses the interpreter intact.
        luabridge::registerException<LuaExceptionEvent>(&exceptionEventMessage);
    } catch (...) {
        lua_close(state_);
        throw;
    }
    // Reached only after setup succeeded; each construction stores the same hash again.
    LUASCRIPT_EXCEPTION_EVENT_CODE = EventNameDetails::EventToHash("LUA_EXCEPTION");
    // Built last, on the finished state, and reset first in the destructor.
    eventGlobal_.emplace(state_);
}

LuaScriptManager::~LuaScriptManager()
{
    // The event global goes first, then every Unload runs, then the named tables drop their
    // references, so the count below sees only references held elsewhere.
    eventGlobal_.reset();
    unloadAllScriptClasses();
    clearGlobalTables();
    // A nonzero count is printed to stderr and kept, since each of those references will be
    // released after lua_close.
    liveAtLastClose = luabridge::liveReferenceCount(state_);
    if (liveAtLastClose != 0) {
        std::fprintf(stderr, "LuaScriptManager: %zu script references outlive the interpreter\n",
                     liveAtLastClose);
    }
    lua_close(state_);
}

luabridge::LuaRef LuaScriptManager::getGlobal(const std::string& name) const
{
    return LuaRef::getGlobal(state_, name.c_str());
}

void LuaScriptManager::exportWindowVariable(Window* window)
{
    luabridge::setGlobal(state_, window, "window");
}

void LuaScriptManager::setPrintFunction(PrintFunction print)
{
    // The bindings change before print_ is stored, so if binding throws, getPrintFunction still
    // returns the previous target.
    bindPrintFunctions(state_, print);
    print_ = print;
}

// Script files ----------------------------------------------------------------------------

void LuaScriptManager::addScriptPathToList(const std::string& path)
{
    // The linear search keeps the list free of duplicates while preserving insertion order, which
    // is the load order.
    if (std::find(scriptPaths_.begin(), scriptPaths_.end(), path) == scriptPaths_.end()) {
        scriptPaths_.push_back(path);
    }
}

void LuaScriptManager::removeScriptPathFromList(const std::string& path)
{
    // At most one entry can match, since adding skips duplicates; an unlisted path is ignored.
    const auto found = std::find(scriptPaths_.begin(), scriptPaths_.end(), path);
    if (found != scriptPaths_.end()) {
        scriptPaths_.erase(found);
    }
}

void LuaScriptManager::clearAllScriptFiles()
{
    // Unloading comes first, so every class's Unload still runs before the paths are forgotten.
    unloadAllScriptClasses();
    scriptPaths_.clear();
}

bool LuaScriptManager::loadAllScripts()
{
    // Cleared up front so that a success leaves it empty.
    loadFailure_.clear();
    // Files load in list order, so on a class name clash the later file is the one that fails.
    for (std::size_t i = 0; i < scriptPaths_.size(); ++i) {
        std::string failure = loadScriptFile(scriptPaths_[i]);
        if (!failure.empty()) {
            // The one-line form is taken before the message is moved into the event below.
            loadFailure_ = oneLine(failure);
            const std::string fullPath = Resources::ResourceManager::getResourceDirectory() + scriptPaths_[i];
            std::error_code error;
            // Checked only after a failure, to add the resolved path; with the error_code overload
            // a filesystem error does not throw and simply counts as no file.
            if (!std::filesystem::is_regular_file(fullPath, error)) {
                loadFailure_ += " (no file " + fullPath + ")";
            }
            // Error type 0 marks a load failure; createScriptObject uses 1 for an unknown class.
            queueScriptError(std::move(failure), 0);
            // All or nothing: classes loaded earlier in this pass and any loaded before it are
            // unloaded too.
            unloadAllScriptClasses();
            return false;
        }
    }
    return true;
}

std::string LuaScriptManager::loadScriptFile(const std::string& path)
{
    using Resources::ResourceManager;
    const std::string stored = ResourceManager::openFile(ResourceManager::getResourceDirectory() + path);
    // Text that was never stored unscrambles to nothing, which would report every class
    // function missing.
    if (!stored.empty() && !Crypto::RC4Cipher::isStoredForm(stored)) {
        return "Error when loading: " + path + "\n" + path +
               " is not in the stored form (plain text?): " + "store it with \"" +
               Crypto::RC4Cipher::StoreCommand + "\" (build/bin/scramble).\n";
    }
    const std::string text = Crypto::RC4Cipher::decrypt(stored);
    // A name starting with "@" makes Lua treat the rest as a file name in its messages, which
    // loadFailure relies on to cut the path off.
    const std::string chunkName = "@" + path;
    {
        // Restores the stack on every exit from this block, including the returns that leave an
        // error value on top.
        const StackRestore restore(state_);
        // luaL_loadbuffer only compiles; a syntax error leaves its message on top and skips the
        // run.
        bool ran = luaL_loadbuffer(state_, text.data(), text.size(), chunkName.c_str()) == LUA_OK;
        if (ran) {
            try {
                // Runs the chunk with no arguments and no results, which defines the file's
                // globals; a runtime error arrives as a LuaException.
                luabridge::detail::protectedCall(state_, 0, 0);
            } catch (const luabridge::LuaException& error) {
                // Its text, since a finalizer's error is not the value on top as it is.
                return loadFailure(path, error.what());
            } catch (...) {
                // Whatever else was thrown, the interpreter's error value is still on top.
                ran = false;
            }
        }
        if (!ran) {
            std::size_t length = 0;
            // lua_tolstring gives null for an error value that is neither string nor number, which
            // becomes an empty message.
            const char* error = lua_tolstring(state_, -1, &length);
            return loadFailure(path, error ? std::string(error, length) : std::string());
        }
    }

    const std::string name = LuaScriptManager::scriptClassName(path);
    // The check comes after the chunk ran; the closing rule of dashes is left out by oneLine.
    if (classes_.count(name) != 0) {
        return "Error when loading: " + path + "\n" + "A class of the same name already exists.\n" +
               "--------------------------\n";
    }
    // Each function is looked up by prefix plus class name, in the struct's field order; e.g. for
    // scripts/Player.lua the globals are UpdatePlayer, InitPlayer, DeinitPlayer, UnloadPlayer and
    // AwakePlayer.
    ScriptClass scriptClass{getGlobal("Update" + name), getGlobal("Init" + name), getGlobal("Deinit" + name),
                            getGlobal("Unload" + name), getGlobal("Awake" + name)};
    // Awake is left out of the required list, so it may be nil; the others are checked only for
    // nil, not for being functions.
    const std::pair<const char*, const LuaRef*> required[] = {{"Update", &scriptClass.update},
                                                              {"Init", &scriptClass.init},
                                                              {"Deinit", &scriptClass.deinit},
                                                              {"Unload", &scriptClass.unload}};
    std::string missing;
    for (const auto& [word, function] : required) {
        if (function->isNil()) {
            // Every missing function gets its own line, not just the first; e.g. missing Init and
            // Unload give two lines.
            missing += word + name + " function is not defined.\n";
        }
    }
    if (!missing.empty()) {
        return "Error when loading: " + path + "\n" + missing +
               "Note that these functions have to be defined for the script to work.\n";
    }
    // Only a fully checked class is stored; the map keeps names sorted, which is the order
    // unloadAllScriptClasses calls Unload in.
    classes_.emplace(name, std::move(scriptClass));
    return {};
}

const LuaScriptManager::ScriptClass* LuaScriptManager::findScriptClass(const std::string& name) const
{
    const auto found = classes_.find(name);
    return found != classes_.end() ? &found->second : nullptr;
}

void LuaScriptManager::queueScriptError(std::string message, int errorType) const
{
    // Without an event manager the report is dropped.
    if (!EventManager::hasInstance()) {
        return;
    }
    LuaExceptionEvent report(std::move(message), errorType, std::string());
    report.hashCode = LUASCRIPT_EXCEPTION_EVENT_CODE;
    EventManager::getInstance().queueEvent(LUASCRIPT_EXCEPTION_EVENT_CODE, report);
}

// Instances ---------------------------------------------------------------------------------

std::string LuaScriptManager::scriptClassName(const std::string& path)
{
    // The file name is everything after the last slash and loses its last four characters; e.g.
    // "scripts/ai/Enemy.lua" gives "Enemy", and a file name of four characters or fewer gives an
    // empty name.
    const std::size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    name.resize(name.size() >= 4 ? name.size() - 4 : 0);
    return name;
}

void LuaScriptManager::createScriptObject(const std::string& className, LuaScriptComponent* component)
{
    const StackRestore restore(state_);
    // The new table stays on top from here on; StackRestore pops it once the component holds its
    // own reference.
    lua_newtable(state_);
    const ScriptClass* scriptClass = findScriptClass(className);
    if (!scriptClass) {
        // Such a table is never handed to a script, so it carries no engine objects.
        lua_pushboolean(state_, 1);
        lua_setfield(state_, -2, "_invalid");
        component->luaObject = LuaRef::fromStack(state_, -1);
        // LuaRef(state_) is nil, so the component is left with no update function.
        component->updateFunction_ = LuaRef(state_);
        queueScriptError(className + " script class is not a valid class (Does not exist). "
                                     "No functions will be runned for it",
                         1);
        return;
    }
    GameObject* const owner = component->getOwner();
    // An ownerless component gets nil for both owner and transform.
    TransformComponent* const transform = owner ? owner->getTransform() : nullptr;
    luabridge::push(state_, component);
    lua_setfield(state_, -2, "handle");
    luabridge::push(state_, owner);
    lua_setfield(state_, -2, "owner");
    luabridge::push(state_, transform);
    lua_setfield(state_, -2, "transform");
    // fromStack takes a reference to the table without popping it.
    component->luaObject = LuaRef::fromStack(state_, -1);
    // The component keeps its own copy of the Update reference taken at load time.
    component->updateFunction_ = scriptClass->update;
}

void LuaScriptManager::awakeScriptObject(LuaScriptComponent* component)
{
    // Looked up by the component's ScriptClassName, not by the name given at creation; an instance
    // made for a missing class finds nothing here and is skipped.
    const ScriptClass* scriptClass = findScriptClass(component->ScriptClassName);
    if (scriptClass && scriptClass->awake.isFunction()) {
        scriptClass->awake.call(component->luaObject);
    }
}

void LuaScriptManager::initScriptObject(LuaScriptComponent* component)
{
    if (const ScriptClass* scriptClass = findScriptClass(component->ScriptClassName)) {
        // Init is only known to be non-nil; unlike Awake it is called without a function check.
        scriptClass->init.call(component->luaObject);
    }
}

void LuaScriptManager::deinitScriptObject(LuaScriptComponent* component)
{
    if (const ScriptClass* scriptClass = findScriptClass(component->ScriptClassName)) {
        scriptClass->deinit.call(component->luaObject);
    }
}

// The Unload functions are taken first: one of them may load or unload classes itself.
void LuaScriptManager::unloadAllScriptClasses() noexcept
{
    try {
        // The vector holds its own copies, so an Unload that changes classes_ cannot disturb the
        // loop over them.
        std::vector<LuaRef> unloads;
        unloads.reserve(classes_.size());
        for (const auto& entry : classes_) {
            unloads.push_back(entry.second.unload);
        }
        for (const LuaRef& unload : unloads) {
            // Each call is guarded on its own, so one failing Unload is reported and the rest
            // still run.
            try {
                unload.call();
            } catch (...) {
                Engine::reportException(std::current_exception());
            }
        }
        // Both the copies and the map are emptied before the collection below, so the functions
        // they held can be reclaimed by it.
        unloads.clear();
        classes_.clear();
    } catch (...) {
        Engine::reportException(std::current_exception());
        // A failure outside the calls, such as the reserve, still empties the map, so the class
        // table ends empty and nothing escapes the noexcept.
        classes_.clear();
    }
    collectGarbage();
}

void LuaScriptManager::collectGarbage() noexcept
{
    try {
        const StackRestore restore(state_);
        lua_pushcfunction(state_, &collectAll);
        // The collection runs as a protected call, so a failure during it arrives as an exception
        // and is reported below.
        luabridge::detail::protectedCall(state_, 0, 0);
    } catch (...) {
        Engine::reportException(std::current_exception());
    }
}

// Global tables -----------------------------------------------------------------------------

luabridge::LuaRef LuaScriptManager::getGlobalTable(const std::string& name)
{
    // A known name returns another reference to the same stored table.
    if (const auto found = globalTableIndex_.find(name); found != globalTableIndex_.end()) {
        return found->second->table;
    }
    globalTables_.push_back({name, LuaRef::newTable(state_)});
    try {
        // The key is a view of the name inside the list node, which std::list never moves, so it
        // stays valid until that node is erased.
        globalTableIndex_.emplace(globalTables_.back().name, std::prev(globalTables_.end()));
    } catch (...) {
        // If indexing throws, the new node is dropped so that list and index still match.
        globalTables_.pop_back();
        throw;
    }
    return globalTables_.back().table;
}

void LuaScriptManager::removeGlobalTable(const std::string& name)
{
    const auto found = globalTableIndex_.find(name);
    if (found != globalTableIndex_.end()) {
        const auto entry = found->second;
        // The index entry goes before the node whose name its key views.
        globalTableIndex_.erase(found);
        globalTables_.erase(entry);
    }
}

void LuaScriptManager::clearGlobalTables()
{
    // Index first for the same reason: its keys view names stored in the list.
    globalTableIndex_.clear();
    globalTables_.clear();
}

luabridge::LuaRef LuaScriptManager::getLuaTable(const std::string& name)
{
    return getInstance().getGlobalTable(name);
}

void LuaScriptManager::removeLuaTable(const std::string& name)
{
    getInstance().removeGlobalTable(name);
}

std::size_t LuaScriptManager::referencesLiveAtLastClose() noexcept
{
    return liveAtLastClose;
}

} // namespace Orva
