import { PageHeader } from "../shared";

/** A page whose content is not part of this window yet: its title only. */
export function PlaceholderPage({ title }: { title: string }) {
  return <PageHeader title={title} />;
}
