// Both in the user's locale as the web view reports it; formatters are made
// once, as building one costs far more than using it.
const timeOfDay = new Intl.DateTimeFormat(undefined, { hour: '2-digit', minute: '2-digit' });
const monthAndDay = new Intl.DateTimeFormat(undefined, { month: 'short', day: 'numeric' });

/** An activity row's time: hours and minutes, no date (09:05, or 09:05 AM). */
export const eventTime = (created: number) => timeOfDay.format(created);

/** A rail row's date: abbreviated month and day, no time (Mar 5, or 5 Mar). */
export const eventDate = (created: number) => monthAndDay.format(created);
