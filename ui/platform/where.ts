// Where the user's work is kept, in the words of the window the studio runs in: the desktop window
// is a program on this computer; in a plain browser the work stays in that browser.
import { isHost } from './host'

/** True in the desktop window (read once: the host's bridge is there before the page starts). */
export const inDesktop = isHost()

/** "neste computador" in the desktop window, "neste navegador" in a browser. */
export const HERE = inDesktop ? 'neste computador' : 'neste navegador'

/** The place that ran out of room or refused to store: the computer's storage or the browser. */
export const STORAGE = inDesktop ? 'o armazenamento do programa' : 'o navegador'
