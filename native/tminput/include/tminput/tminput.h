/* tminput: injects the remote controller's mouse and key commands into the host's desktop.
 *
 * The app loads this library at run time from lib/tminput.so beside the program and looks the
 * three functions up by name. They are called on the app's UI thread, one at a time, and return
 * at once: every call sends its events to the display server and waits until it has taken them.
 * The display ($DISPLAY) is opened on the first call and kept; while it cannot be opened the calls
 * do nothing and GetScreenSize answers "0x0".
 *
 * MouseInput(mask, x, y): x and y are host screen pixels, clamped into the screen
 * (0..width-1, 0..height-1).
 *   8    move the pointer to (x, y)
 *   9    move to (x, y), then press the primary (left) button
 *   10   move to (x, y), then release the primary button
 *   201  primary click at the current position (x and y are ignored)
 *   202  double click (two primary clicks) at the current position
 *   203  secondary (right) click at the current position
 *   301  wheel: x is the horizontal amount, y the vertical amount, in wheel units where 120 is
 *        one notch. y > 0 scrolls up (the wheel turned away from the user), y < 0 scrolls down;
 *        x > 0 scrolls left, x < 0 scrolls right. Each non-zero axis makes
 *        max(1, round(|amount| / 120)) steps, at most 20 per call, so that a small amount (an
 *        on-screen scroll button sends 5) still scrolls one step. The vertical steps come first.
 *        On X11 a step is a click of button 4 (up), 5 (down), 6 (left) or 7 (right).
 *   18, 33, 34  Android navigation (back, home, recent apps): nothing on a desktop host.
 *   any other mask is ignored.
 *
 * KeyInput(keyJson): a NUL-terminated UTF-8 JSON object
 *   {"LogicalKey": name or null, "Type": "down" or "up",
 *    "Ctrl": bool, "Shift": bool, "Alt": bool, "Meta": bool}
 * Malformed text, a missing or ill-typed member, a null or unknown key name: nothing happens. The
 * text is read during the call only. Modifier flags are honoured so that no key stays held on the
 * host: a key's "down" presses the flagged modifiers that are not held and releases them again
 * right after the key; a held modifier whose flag is false in any key object is released first;
 * an "up" releases only keys this library pressed. On X11 a key the keymap cannot type on its
 * unshifted level (a key it lacks, or the keypad digits, which sit behind Num Lock) is typed
 * through an empty keycode the library binds to it and keeps bound.
 *
 * GetScreenSize(): "<width>x<height>" of the default screen in pixels, e.g. "1920x1080". The text
 * belongs to the library and stays valid until the next call; the caller does not free it.
 */
#ifndef TMINPUT_TMINPUT_H
#define TMINPUT_TMINPUT_H

#if defined(_WIN32)
#define TMINPUT_API __declspec(dllexport)
#else
#define TMINPUT_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Mouse masks. */
#define TMINPUT_MOUSE_MOVE 8
#define TMINPUT_MOUSE_MOVE_AND_PRESS 9
#define TMINPUT_MOUSE_MOVE_AND_RELEASE 10
#define TMINPUT_MOUSE_CLICK 201
#define TMINPUT_MOUSE_DOUBLE_CLICK 202
#define TMINPUT_MOUSE_RIGHT_CLICK 203
#define TMINPUT_MOUSE_WHEEL 301
#define TMINPUT_MOUSE_ANDROID_BACK 18
#define TMINPUT_MOUSE_ANDROID_NAVIGATION_START 33
#define TMINPUT_MOUSE_ANDROID_NAVIGATION_END 34

/* Wheel units of one notch. */
#define TMINPUT_WHEEL_UNITS_PER_NOTCH 120
/* The most wheel steps one call makes on each axis. */
#define TMINPUT_WHEEL_MAX_STEPS 20

TMINPUT_API void MouseInput(int mask, int x, int y);
TMINPUT_API void KeyInput(const char* keyJson);
TMINPUT_API const char* GetScreenSize(void);

/* The functions' types, for callers that look them up by name. */
typedef void (*TmMouseInputFn)(int mask, int x, int y);
typedef void (*TmKeyInputFn)(const char* keyJson);
typedef const char* (*TmGetScreenSizeFn)(void);

#ifdef __cplusplus
}
#endif

#endif /* TMINPUT_TMINPUT_H */
