/**
 * The User Timing mark the sign-in form sets once it is on screen (effects run
 * after the frame that shows it is painted), so that start-up can be measured
 * the same way in any browser without watching the page from its first moment.
 */
export const formShownMark = 'sign-in-form-shown';
