// The null input back-end over the test-driven state.
#include "platform/input/null/NullInput.h"

#include <cstring>

namespace input::null
{
namespace
{
// The one state that every null device here reads and changes; a device object holds only its
// acquired flag and, for a controller, a position, so a test changes what a live device reports by
// editing State().
NullInputState s_state;

// A controller of the state by its position; gone when a reset removed it.
NullJoystick* Find(size_t index)
{
    // Controllers are looked up by position on each call, so a device made before a Reset answers
    // DIERR_UNPLUGGED once its position is past the end, and reports whatever controller later
    // takes that position.
    return index < s_state.joysticks.size() ? &s_state.joysticks[index] : nullptr;
}

HRESULT Result(Call call)
{
    // Only the on/off switches reach here, so every switched call answers DIERR_GENERIC; calls
    // that need another code, such as GetState's DIERR_INPUTLOST or the creators'
    // DIERR_DEVICENOTREG, test Fails themselves.
    return s_state.Fails(call) ? DIERR_GENERIC : DI_OK;
}

class NullKeyboard : public Keyboard
{
  public:
    HRESULT SetDataFormat(DataFormat format) override
    {
        // The wrong layout is refused before the failure switch is read, so DIERR_INVALIDPARAM
        // shows even when the switch is on.
        if (format != DataFormat::Keyboard)
            return DIERR_INVALIDPARAM;
        return Result(Call::KeyboardDataFormat);
    }
    HRESULT SetCooperativeLevel(void*, uint32_t) override { return Result(Call::KeyboardCooperativeLevel); }
    HRESULT Acquire() override
    {
        const HRESULT result = Result(Call::KeyboardAcquire);
        // A failed Acquire also clears the flag, so a keyboard acquired before is unacquired
        // afterwards.
        m_Acquired = !Failed(result);
        return result;
    }
    HRESULT Unacquire() override
    {
        m_Acquired = false;
        return DI_OK;
    }
    HRESULT Poll() override { return m_Acquired ? DI_OK : DIERR_NOTACQUIRED; }
    HRESULT GetState(uint8_t keys[256]) override
    {
        // Counted before any check, so failing and unacquired reads count too.
        ++s_state.keyboardReads;
        if (!s_state.frames.empty())
        {
            // The frame is taken before the failure and acquired checks, so a read that fails or
            // comes before Acquire still uses up a frame. It is popped before it runs, so a change
            // that queues more frames appends behind the rest.
            auto change = std::move(s_state.frames.front());
            s_state.frames.pop_front();
            change(s_state);
        }
        if (s_state.Fails(Call::KeyboardGetState))
            return DIERR_INPUTLOST;
        if (!m_Acquired)
            return DIERR_NOTACQUIRED;
        // Keys stay as set until a test or frame releases them, so a held key reads 0x80 on every
        // read.
        std::memcpy(keys, s_state.keys, 256);
        return DI_OK;
    }
    HRESULT GetTypedText(std::string& text) override
    {
        text.clear();
        if (!m_Acquired)
            return DIERR_NOTACQUIRED;
        // text was just cleared, so the swap hands over the typed characters and leaves typed
        // empty: each character is reported once. An unacquired read leaves typed for a later
        // read.
        text.swap(s_state.typed);
        return DI_OK;
    }

  private:
    bool m_Acquired = false;
};

class NullMouse : public Mouse
{
  public:
    HRESULT SetDataFormat(DataFormat format) override
    {
        if (format != DataFormat::Mouse)
            return DIERR_INVALIDPARAM;
        return Result(Call::MouseDataFormat);
    }
    HRESULT SetCooperativeLevel(void*, uint32_t) override { return Result(Call::MouseCooperativeLevel); }
    HRESULT Acquire() override
    {
        const HRESULT result = Result(Call::MouseAcquire);
        m_Acquired = !Failed(result);
        return result;
    }
    HRESULT Unacquire() override
    {
        m_Acquired = false;
        return DI_OK;
    }
    HRESULT Poll() override { return m_Acquired ? DI_OK : DIERR_NOTACQUIRED; }
    HRESULT GetState(MouseState& state) override
    {
        if (s_state.Fails(Call::MouseGetState))
            return DIERR_INPUTLOST;
        if (!m_Acquired)
            return DIERR_NOTACQUIRED;
        state = s_state.mouse;
        // Movement is zeroed after the copy, so setting lX to 5 gives 5 on the next read and 0 on
        // the one after; buttons stay down until changed.
        s_state.mouse.lX = s_state.mouse.lY = s_state.mouse.lZ = 0;
        return DI_OK;
    }
    bool GetCursorPos(int& x, int& y, int& clientWidth, int& clientHeight) override
    {
        // Without a cursor the four outputs are left as they were.
        if (!s_state.hasCursor)
            return false;
        x = s_state.cursorX;
        y = s_state.cursorY;
        clientWidth = s_state.clientWidth;
        clientHeight = s_state.clientHeight;
        return true;
    }

  private:
    bool m_Acquired = false;
};

class NullEffect : public Effect
{
  public:
    NullEffect(size_t joystick, int effect) : m_Joystick(joystick), m_Effect(effect) {}
    HRESULT Start(uint32_t iterations, uint32_t) override
    {
        NullJoystick* joystick = Find(m_Joystick);
        if (!joystick)
            return DIERR_UNPLUGGED;
        // One entry per iteration: Start(3, 0) on effect 1 appends 1, 1, 1; Start(0, 0) records
        // nothing and still answers DI_OK. The flags are not read.
        for (uint32_t i = 0; i < iterations; ++i)
            joystick->startedEffects.push_back(m_Effect);
        return DI_OK;
    }
    HRESULT Stop() override { return DI_OK; }
    HRESULT Unload() override { return DI_OK; }

  private:
    size_t m_Joystick;
    int m_Effect;
};

class NullJoystickDevice : public Joystick
{
  public:
    explicit NullJoystickDevice(size_t index) : m_Index(index) {}

    HRESULT SetDataFormat(DataFormat format) override
    {
        if (format != DataFormat::Joystick2)
            return DIERR_INVALIDPARAM;
        // The layout is checked first; then the controller's set result, or DIERR_UNPLUGGED once
        // it is gone.
        return ResultOf(&NullJoystick::dataFormatResult);
    }
    HRESULT SetCooperativeLevel(void*, uint32_t) override
    {
        return ResultOf(&NullJoystick::cooperativeLevelResult);
    }
    HRESULT Acquire() override
    {
        NullJoystick* joystick = Find(m_Index);
        if (!joystick)
            return DIERR_UNPLUGGED;
        // Counted even when the set result is a failure; the result is returned as set, and any
        // non-failing one, DI_NOEFFECT included, leaves the device acquired.
        ++joystick->acquireCalls;
        m_Acquired = !Failed(joystick->acquireResult);
        return joystick->acquireResult;
    }
    HRESULT Unacquire() override
    {
        m_Acquired = false;
        return DI_OK;
    }
    HRESULT Poll() override
    {
        // A set failure wins over the acquired check; only a non-failing poll on an unacquired
        // device becomes DIERR_NOTACQUIRED.
        const HRESULT result = ResultOf(&NullJoystick::pollResult);
        if (!Failed(result) && !m_Acquired)
            return DIERR_NOTACQUIRED;
        return result;
    }
    HRESULT GetCapabilities(DeviceCaps& caps) override
    {
        NullJoystick* joystick = Find(m_Index);
        if (!joystick)
            return DIERR_UNPLUGGED;
        if (Failed(joystick->capabilitiesResult))
            return joystick->capabilitiesResult;
        caps = joystick->caps;
        // Force feedback comes from the controller's flag, not from caps, so a test sets it in one
        // place.
        caps.forceFeedback = joystick->forceFeedback;
        return DI_OK;
    }
    HRESULT GetDeviceInfo(DeviceInstance& instance) override
    {
        NullJoystick* joystick = Find(m_Index);
        if (!joystick)
            return DIERR_UNPLUGGED;
        instance.productName = joystick->productName;
        instance.forceFeedbackDriver = joystick->forceFeedback;
        return DI_OK;
    }
    HRESULT EnumObjects(const std::function<bool(const DeviceObject&)>& visit) override
    {
        NullJoystick* joystick = Find(m_Index);
        if (!joystick)
            return DIERR_UNPLUGGED;
        if (Failed(joystick->enumObjectsResult))
            return joystick->enumObjectsResult;
        const DeviceCaps caps = joystick->caps;
        // Ids run in order: axes first, then buttons and hats together as non-axis objects. With
        // the default caps of 6, 32 and 4, ids 0 to 5 are axes and 6 to 41 are not. A visit
        // returning false stops early, still with DI_OK.
        int id = 0;
        for (int i = 0; i < caps.axes; ++i)
            if (!visit({id++, true}))
                return DI_OK;
        for (int i = 0; i < caps.buttons + caps.povs; ++i)
            if (!visit({id++, false}))
                return DI_OK;
        return DI_OK;
    }
    HRESULT SetAxisRange(int, int32_t minimum, int32_t maximum) override
    {
        NullJoystick* joystick = Find(m_Index);
        if (!joystick)
            return DIERR_UNPLUGGED;
        if (Failed(joystick->axisRangeResult))
            return joystick->axisRangeResult;
        // objectId is not read: one range is stored for the test to read, and GetState copies the
        // axes unchanged whatever it is.
        joystick->axisRangeMinimum = minimum;
        joystick->axisRangeMaximum = maximum;
        return DI_OK;
    }
    HRESULT GetState(JoystickState& state) override
    {
        NullJoystick* joystick = Find(m_Index);
        if (!joystick)
            return DIERR_UNPLUGGED;
        if (Failed(joystick->getStateResult))
            return joystick->getStateResult;
        if (!m_Acquired)
            return DIERR_NOTACQUIRED;
        // No frame is taken here; a controller changes only when a test or a keyboard-read frame
        // edits its state.
        state = joystick->state;
        return DI_OK;
    }
    HRESULT CreateEffect(const RumbleEffect& effect, std::unique_ptr<Effect>& out) override
    {
        // Emptied first so that every failing return leaves out empty.
        out.reset();
        NullJoystick* joystick = Find(m_Index);
        if (!joystick)
            return DIERR_UNPLUGGED;
        // A controller without force feedback answers DIERR_UNSUPPORTED before createEffectResult
        // is looked at.
        if (!joystick->forceFeedback)
            return DIERR_UNSUPPORTED;
        if (Failed(joystick->createEffectResult))
            return joystick->createEffectResult;
        joystick->effects.push_back(effect);
        // The effect's index is its position in effects, which is what Start records.
        out = std::make_unique<NullEffect>(m_Index, int(joystick->effects.size()) - 1);
        return DI_OK;
    }

  private:
    HRESULT ResultOf(HRESULT NullJoystick::*result) const
    {
        const NullJoystick* joystick = Find(m_Index);
        return joystick ? joystick->*result : DIERR_UNPLUGGED;
    }

    size_t m_Index;
    bool m_Acquired = false;
};

class NullDirectInput : public DirectInput
{
  public:
    HRESULT CreateKeyboard(std::unique_ptr<Keyboard>& out) override
    {
        out.reset();
        // A switched creation answers DIERR_DEVICENOTREG rather than the DIERR_GENERIC of Result.
        if (s_state.Fails(Call::CreateKeyboard))
            return DIERR_DEVICENOTREG;
        out = std::make_unique<NullKeyboard>();
        return DI_OK;
    }
    HRESULT CreateMouse(std::unique_ptr<Mouse>& out) override
    {
        out.reset();
        if (s_state.Fails(Call::CreateMouse))
            return DIERR_DEVICENOTREG;
        out = std::make_unique<NullMouse>();
        return DI_OK;
    }
    HRESULT EnumJoysticks(const std::function<bool(const JoystickInstance&)>& found) override
    {
        if (s_state.Fails(Call::EnumJoysticks))
            return DIERR_GENERIC;
        for (size_t i = 0; i < s_state.joysticks.size(); ++i)
            if (!found({int(i), s_state.joysticks[i].productName}))
                break;
        return DI_OK;
    }
    HRESULT CreateJoystick(const JoystickInstance& instance, std::unique_ptr<Joystick>& out) override
    {
        out.reset();
        // A negative index converts to a huge size_t, so Find refuses it and the call answers
        // DIERR_DEVICENOTREG.
        const NullJoystick* joystick = Find(size_t(instance.index));
        if (!joystick)
            return DIERR_DEVICENOTREG;
        if (Failed(joystick->createResult))
            return joystick->createResult;
        out = std::make_unique<NullJoystickDevice>(size_t(instance.index));
        return DI_OK;
    }
};
} // namespace

JoystickState NullJoystick::CentredState()
{
    JoystickState state;
    // A default state holds 0 in every hat, which reads as pointing up, so all four hats are set
    // to centred; axes and buttons stay 0.
    for (uint32_t& pov : state.povs)
        pov = kPovCentred;
    return state;
}

NullJoystick& NullInputState::AddJoystick(const std::string& productName, bool forceFeedback)
{
    // Adding to a deque keeps references to earlier controllers valid, so a test may hold the
    // returned reference while it adds more.
    NullJoystick& joystick = joysticks.emplace_back();
    joystick.productName = productName;
    joystick.forceFeedback = forceFeedback;
    return joystick;
}

NullInputState& State()
{
    return s_state;
}

void Reset()
{
    // Devices made earlier keep their own acquired flags but find no controllers, and answer
    // DIERR_UNPLUGGED on calls that look one up.
    s_state = NullInputState();
}

HRESULT CreateDirectInput(std::unique_ptr<DirectInput>& out)
{
    if (s_state.Fails(Call::CreateDirectInput))
        return DIERR_GENERIC;
    out = std::make_unique<NullDirectInput>();
    return DI_OK;
}
} // namespace input::null
