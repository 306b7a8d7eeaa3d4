# The pre-notification question of payment selection, answered with a live transfer.
window "Pre Notification Message"
press ?GoLive
