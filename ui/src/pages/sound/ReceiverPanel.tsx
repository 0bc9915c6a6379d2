/**
 * The Sound page's last card: the network AV receiver's panel. It draws
 * nothing until the receiver controls are part of the page.
 */
export function ReceiverPanel() {
  return null;
}
